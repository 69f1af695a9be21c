// Sheets: modal to their parent window only, opened without waiting, the opener's follow-up run
// once when the sheet ends, the sheet then destroyed, and Return reaching only the default button.
#include "shared/ui/SheetWindow.h"

#include <QApplication>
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
    EXPECT_FALSE(cancel->autoDefault()) << "a focused button must not take Return";

    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(results, (QList<int>{QDialog::Accepted})) << "Return reaches the default button";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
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
