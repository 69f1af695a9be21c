// Cancel and Escape during an opening through the whole program: while the file is read they end
// the opening (no window, nothing shown); while the opened text is checked they end only the
// checkup, and the document opens without its warning.
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "checkup/Checkup.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/Localization.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

enum class Stop { None, Cancel, Escape };

// The user stops the work whose progress window says `named`, the first time it shows.
void stopAtWindow(LongWorkHost& host, const QString& named, Stop how, bool& stopped) {
    host.setPumpHook([named, how, &stopped] {
        QWidget* window = LongWorkHost::progressWindow();
        if (stopped || how == Stop::None || !window || LongWorkHost::nameShown(window) != named) return;
        QPushButton* cancel = LongWorkHost::cancelButton(window);
        if (how == Stop::Cancel && (!cancel || !cancel->isEnabled())) return;
        stopped = true;
        if (how == Stop::Cancel) {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            // Typed where the user types: the active window, else the one in front.
            QWidget* target = QApplication::activeWindow() ? QApplication::activeWindow() : App::w.data();
            QTest::keyClick(target ? target : window, Qt::Key_Escape);
        }
    });
}

// The document windows that show `file`.
int windowsShowing(const QString& file) {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window1*>(top); window && window->documentFile() == file) ++count;
    return count;
}

class OpeningCancel : public ::testing::Test {
protected:
    void SetUp() override {
        Localization::setInterfaceLanguage(QStringLiteral("en"));
        App::startUp({});
        host = dynamic_cast<LongWorkHost*>(&Installed<LongWork::Host>::get());
        ASSERT_TRUE(host);
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(0);
        folder = tovtest::freshFolder(QStringLiteral("opening-cancel"));
    }
    void TearDown() override {
        if (host) host->setPumpHook({});
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        Checkup::ALL.clear();
        Localization::setInterfaceLanguage(QString());
    }
    LongWorkHost* host = nullptr;
    QString folder;
};

// A large file (its window shows at once, with Cancel): either way of stopping leaves no window of
// it and no alert; left alone, it opens.
TEST_F(OpeningCancel, CancelOrEscapeWhileReadingEndsTheOpening) {
    const QByteArray line(63, 'a');
    QByteArray bytes = "\xEF\xBB\xBF"; // UTF-8 by its mark: no guess runs
    while (bytes.size() < 9 * 1024 * 1024)
        bytes += line + '\n';
    const QString file = folder + QStringLiteral("/large.txt");
    ASSERT_TRUE(tovtest::writeFile(file, bytes));
    Checkup::ALL.clear();
    for (const Stop how : {Stop::Cancel, Stop::Escape, Stop::None}) {
        SCOPED_TRACE(int(how));
        bool stopped = false;
        stopAtWindow(*host, QStringLiteral("Opening “large.txt”…"), how, stopped);
        tovtest::RecordingAlertSink alerts;
        App::Event_OpenDocument({file});
        host->setPumpHook({});
        EXPECT_EQ(stopped, how != Stop::None);
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_EQ(windowsShowing(file), how == Stop::None ? 1 : 0);
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    }
}

// The checkup finds a character it warns of. Stopped, the document still opens with its text and
// no warning comes; left alone, the warning is on its way.
TEST_F(OpeningCancel, CancelOrEscapeWhileCheckingEndsOnlyTheCheckup) {
    const QString text = QStringLiteral(u"zero\u200Bwidth\n");
    for (const Stop how : {Stop::Cancel, Stop::Escape, Stop::None}) {
        SCOPED_TRACE(int(how));
        const QString name = QStringLiteral("checked%1.txt").arg(int(how));
        const QString file = folder + u'/' + name;
        ASSERT_TRUE(tovtest::writeFile(file, "\xEF\xBB\xBF" + text.toUtf8()));
        Checkup::ALL = {
            {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Zero"), QStringLiteral("\\x{200B}")}};
        bool stopped = false;
        stopAtWindow(*host, QStringLiteral("Checking “%1”…").arg(name), how, stopped);
        tovtest::RecordingAlertSink alerts;
        App::Event_OpenDocument({file});
        host->setPumpHook({});
        EXPECT_EQ(stopped, how != Stop::None);
        EXPECT_TRUE(alerts.alerts.isEmpty());
        ASSERT_EQ(windowsShowing(file), 1);
        ASSERT_TRUE(App::w);
        EXPECT_EQ(App::w->documentFile(), file);
        EXPECT_EQ(App::w->myTextView->copyOfWholeText(), QChar(0xFEFF) + text);
        EXPECT_EQ(App::w->AlertTimer->isActive(), how == Stop::None);
        App::w->AlertTimer->stop();
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    }
}

// A file opened beside a document in use goes to a new window, which shows only once it holds its
// text: while the text is read and checked no empty untitled window stands on the screen, and one
// progress window at a time tells of the work (the checkup's, while it runs inside the opening).
TEST_F(OpeningCancel, ANewWindowShowsOnlyWithItsTextAndOneProgressWindowAtATime) {
    ASSERT_TRUE(App::w);
    const QPointer<Window1> first = App::w;
    first->myTextView->setString(QStringLiteral("in use"));
    const QString file = folder + QStringLiteral("/checked.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "\xEF\xBB\xBF" + QStringLiteral(u"zero\u200Bwidth\n").toUtf8()));
    Checkup::ALL = {
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Zero"), QStringLiteral("\\x{200B}")}};
    int pumps = 0;
    int pumpsWhileChecking = 0;
    int emptyWindowsSeen = 0;
    int mostProgressWindows = 0;
    host->setPumpHook([&] {
        ++pumps;
        if (LongWork::current() && LongWork::current()->name().startsWith(QStringLiteral("Checking")))
            ++pumpsWhileChecking;
        int progressWindows = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            if (auto* window = qobject_cast<Window1*>(top);
                window && window != first && window->documentFile().isEmpty())
                ++emptyWindowsSeen;
            if (top->findChild<QPushButton*>(QStringLiteral("LongWorkCancel"))) ++progressWindows;
        }
        mostProgressWindows = std::max(mostProgressWindows, progressWindows);
    });
    App::Event_OpenDocument({file});
    host->setPumpHook({});
    EXPECT_GT(pumps, 0);
    EXPECT_GT(pumpsWhileChecking, 0);
    EXPECT_EQ(emptyWindowsSeen, 0) << "an empty window showed while the file opened";
    EXPECT_EQ(mostProgressWindows, 1);
    ASSERT_EQ(windowsShowing(file), 1);
    ASSERT_TRUE(App::w && App::w != first);
    EXPECT_TRUE(App::w->isVisible());
    EXPECT_EQ(App::w->documentFile(), file);
    App::w->AlertTimer->stop();
}

} // namespace
