// Launch and quit as a user meets them: stored preferences are read, the window takes the stored
// frame, and quitting writes the preferences back with the window's frame.
#include "app/ui/Launcher.h"
#include "shared/Alerts.h"
#include "shared/forPlefs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Launcher, ReadsAtLaunchAndWritesAtQuit) {
    {
        QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Prefs Ver"), 6);
        store.setValue(QStringLiteral("MarginLR"), 9);
        store.setValue(QString::fromUtf16(u"\uFF57indowSetting"), QVariantList{300, 120, 500, 350});
    }
    QPointer<QWidget> window = Launcher::startUp();
    ASSERT_TRUE(window);
    EXPECT_EQ(forPlefs::pMarginLR, 9);
    EXPECT_TRUE(window->isVisible());

    // The quit request is queued: it runs once the event loop is running.
    Other::AppQuit();
    QTimer::singleShot(5000, qApp, [] { QApplication::exit(1); }); // safety net only
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(window.isNull()); // closed and deleted
    Launcher::shutDown();

    const QSettings stored(forPlefs::preferencesFilePath(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Prefs Ver")).toInt(), 6);
    EXPECT_EQ(stored.value(QStringLiteral("MarginLR")).toInt(), 9);
    const QStringList frame = stored.value(QString::fromUtf16(u"\uFF57indowSetting")).toStringList();
    ASSERT_EQ(frame.size(), 4);
    // The offscreen screen is large enough, so the frame comes back as it was given.
    EXPECT_EQ(frame, (QStringList{QStringLiteral("300"), QStringLiteral("120"), QStringLiteral("500"),
                                  QStringLiteral("350")}));
}
