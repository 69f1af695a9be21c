// What the preferences window's tests share: launching, opening the window as the user does,
// clicking its toolbar, waiting for its resize, and a quit followed by a fresh launch.
#pragma once

#include "TestSupport.h"
#include "app/ui/App.h"
#include "prefswindow/ui/PrefsWindow.h"
#include "prefswindow/ui/ToolbarPrefs.h"
#include "shared/forPlefs.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace prefstest {

inline void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A click on a check box's square, where the user clicks it.
inline void click(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
}

// The File menu's Preferences command.
inline PrefsWindow* openByMenu() {
    EXPECT_TRUE(App::menuCommand(QStringLiteral("PreferencesMenu")));
    PrefsWindow* window = PrefsWindow::current();
    EXPECT_TRUE(window && window->isVisible());
    return window;
}

inline void clickTool(PrefsWindow* window, QAction* item) {
    click(window->Toolbar1->buttonWidget(item));
}

// Waits for the animated resize to end; true when the pages' area is then `height` high.
inline bool settlesAt(PrefsWindow* window, int height) {
    return tovtest::waitUntil([&] { return !window->isResizing(); }, tovtest::kPatientMs) &&
           window->contentHeight() == height && window->PagePanel1->height() == height;
}

// Which buttons show pushed: Open, Save, New.
inline std::array<bool, 3> pushed(PrefsWindow* window) {
    return {window->Toolbar1->ToolItemOpen->isChecked(), window->Toolbar1->ToolItemSave->isChecked(),
            window->Toolbar1->ToolItemNEW->isChecked()};
}

// Quits as the user does (the windows close, the preferences are written), forgets every value
// held in memory and launches again, which reads the preferences back.
inline void quitAndRelaunch() {
    App::quit();
    App::Event_Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::resetForTesting();
    forPlefs::resetToDefaults();
    App::startUp({});
}

// Each test starts launched, with no preferences window, and leaves none behind.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { App::startUp({}); }
    void TearDown() override {
        delete PrefsWindow::current();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    tovtest::RecordingAlertSink alerts;
};

} // namespace prefstest
