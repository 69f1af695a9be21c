// Sheets: modal to their parent window only, opened without waiting, the opener's follow-up run
// once when the sheet ends, the sheet then destroyed; Return pressing the focused button, else the
// default one, which shows as the default while no other button has the focus; the focus in the
// first field at the opening.
#include "shared/ui/SheetWindow.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(SheetWindow, OpensOnItsParentWithoutWaitingAndEndsItself) {
    QWidget window;
    window.show();
    QPointer<SheetWindow> sheet = new SheetWindow(&window);
    auto* save = new QPushButton(QStringLiteral("Save"), sheet);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->move(0, 30);
    save->setDefault(true);
    QObject::connect(save, &QPushButton::clicked, sheet, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);

    QList<int> results;
    sheet->openSheet([&](int result) { results << result; });
    // Back at once, with the sheet showing, modal to its window alone.
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(save->isDefault());

    save->click();
    EXPECT_EQ(results, (QList<int>{QDialog::Accepted}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}

// Return presses the focused button (a check box is checked); with the focus on no button, the
// default one. The button Return would press is the one that shows as the default; with the ring
// on a check box none does.
TEST(SheetWindow, ReturnPressesTheFocusedButtonElseTheDefault) {
    const struct {
        const char* focus;
        Qt::Key key;
        const char* pressed; // and shown as the default before the key; empty: none
        bool checked;
    } cases[] = {
        {"save", Qt::Key_Return, "save", false},    {"cancel", Qt::Key_Return, "cancel", false},
        {"cancel", Qt::Key_Enter, "cancel", false}, {"field", Qt::Key_Return, "save", false},
        {"check", Qt::Key_Enter, "", true},         {"check", Qt::Key_Return, "", true},
        {"other", Qt::Key_Return, "other", false},
    };
    QWidget window;
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        QPointer<SheetWindow> sheet = new SheetWindow(&window);
        auto* field = new QLineEdit(sheet);
        field->setObjectName(QStringLiteral("field"));
        auto* check = new QCheckBox(QStringLiteral("Check"), sheet);
        check->setObjectName(QStringLiteral("check"));
        QString pressed;
        for (const char* name : {"other", "cancel", "save"}) {
            auto* button = new QPushButton(QLatin1String(name), sheet);
            button->setObjectName(QLatin1String(name));
            QObject::connect(button, &QPushButton::clicked, sheet,
                             [&pressed, name] { pressed = QLatin1String(name); });
        }
        sheet->findChild<QPushButton*>(QStringLiteral("save"))->setDefault(true);
        sheet->openSheet();
        sheet->activateWindow();
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return QApplication::activeWindow() == sheet; }, tovtest::kPatientMs));
        // Over another button first, so that the default look has to come back.
        sheet->findChild<QPushButton*>(QStringLiteral("other"))->setFocus(Qt::TabFocusReason);
        auto* focus = sheet->findChild<QWidget*>(QLatin1String(c.focus));
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focus->hasFocus());
        QStringList defaults;
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            if (button->isDefault()) defaults << button->objectName();
        EXPECT_EQ(defaults, *c.pressed ? QStringList{QLatin1String(c.pressed)} : QStringList{});
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(pressed, QLatin1String(c.pressed));
        EXPECT_EQ(check->isChecked(), c.checked);
        delete sheet.data();
    }
}

// A sheet with a field to type in opens with the focus in its first one, whatever comes before it
// in the Tab order; a field the sheet focused itself keeps the focus.
TEST(SheetWindow, OpensWithTheFocusInItsFirstField) {
    QWidget window;
    window.show();
    for (const bool sheetChooses : {false, true}) {
        SCOPED_TRACE(sheetChooses);
        QPointer<SheetWindow> sheet = new SheetWindow(&window);
        new QPushButton(QStringLiteral("+"), sheet);
        auto* readOnly = new QLineEdit(sheet);
        readOnly->setReadOnly(true);
        auto* disabled = new QLineEdit(sheet);
        disabled->setEnabled(false);
        auto* first = new QLineEdit(QStringLiteral("Untitled"), sheet);
        auto* second = new QLineEdit(sheet);
        if (sheetChooses) second->setFocus();
        sheet->openSheet();
        sheet->activateWindow();
        ASSERT_TRUE(
            tovtest::waitUntil([&] { return QApplication::activeWindow() == sheet; }, tovtest::kPatientMs));
        EXPECT_EQ(QApplication::focusWidget(), sheetChooses ? second : first);
        delete sheet.data();
    }
}

TEST(SheetWindow, EachOpeningHasItsOwnFollowUp) {
    QWidget window;
    window.show();
    QPointer<SheetWindow> sheet = new SheetWindow(&window);
    QList<QString> calls;
    sheet->openSheet([&](int) { calls << QStringLiteral("first"); });
    sheet->openSheet([&](int) { calls << QStringLiteral("second"); });
    sheet->reject();
    EXPECT_EQ(calls, (QList<QString>{"first", "second"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
}
