// The names of Qt's own parts that the program finds them by: each still names its part in the Qt
// the program is built with, so a Qt update that renames one fails here first.
#include "shared/ui/QtParts.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

TEST(QtParts, TheWidgetFileDialogsPartsAreFoundByTheirNames) {
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        SCOPED_TRACE(int(mode));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        EXPECT_TRUE(QtParts::fileDialogNameField(&dialog));
        EXPECT_TRUE(QtParts::fileDialogList(&dialog));
        EXPECT_TRUE(QtParts::fileDialogDetails(&dialog));
    }
}

TEST(QtParts, TheObjectBehindASingleShotWithAnIntervalIsKnown) {
    // Watches which objects receive timer events until the single shot has fired.
    struct Watch : QObject {
        bool singleShotSeen = false;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Timer && QtParts::isSingleShotTimer(watched)) singleShotSeen = true;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QObject receiver;
    bool fired = false;
    QTimer::singleShot(1, &receiver, [&] { fired = true; });
    EXPECT_TRUE(tovtest::waitUntil([&] { return fired; }, tovtest::kPatientMs));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.singleShotSeen);

    // A QTimer of its own, or any other object, is not one.
    QTimer timer;
    EXPECT_FALSE(QtParts::isSingleShotTimer(&timer));
    EXPECT_FALSE(QtParts::isSingleShotTimer(&receiver));
}
