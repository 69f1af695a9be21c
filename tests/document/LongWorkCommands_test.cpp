// Whole-document commands as long work: a set chosen from the switch bar shows the progress window
// and its Cancel leaves the text and the undo history as they were.
#include "DocumentWindowTestSupport.h"
#include "LongWorkTestSupport.h"
#include "LowerLinksStandIn.h"
#include "ShownLongWork.h"
#include "TestSupport.h"

#include "document/ui/SwitchBar.h"
#include "formatting/FormattingRun.h"
#include "shared/forPlefs.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using doctest::Doc;

namespace {

// A set of one PCRE row, chosen from the switch bar's menu; the window is due at the first pump.
class SetFromSwitchBar : public testing::Test {
protected:
    void SetUp() override {
        LongWork::setShowAfterMs(0);
        LongWork::setPumpIntervalMs(0);
        PcreBudget::setAllowance(tovtest::kPatientSearch); // large texts on a loaded machine
        forPlefs::pDocumentRunSelectOnly = false;
    }
    void TearDown() override {
        LongWork::setShowAfterMs(1000);
        LongWork::setPumpIntervalMs(50);
        LongWork::setShowAtOnceFrom(qsizetype(8) << 20);
        PcreBudget::setAllowance(PcreAllowance{});
    }
    void choose(Doc& doc) { QTest::mouseClick(doc->SwitchContainer1, Qt::LeftButton, {}, QPoint(8, 8)); }

    tovtest::ShownLongWork host;
    tovtest::BlanksSetLinks links;
};

QString largeText(int lines = 100'000) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("a b c\n");
    return text;
}

TEST_F(SetFromSwitchBar, CancelLeavesTextAndUndoAsTheyWere) {
    Doc doc;
    const QString original = largeText();
    doc.load(original);
    doc.type(QStringLiteral("x")); // a step of its own before the run
    const QString before = doc.text();
    QString named;
    tovtest::cancelAtFirstWindow(host, named);
    choose(doc);
    host.setPumpHook({});
    EXPECT_EQ(named, QStringLiteral("Running “Blanks”…"));
    EXPECT_EQ(doc.text(), before);
    doc.view()->editing().undo();
    EXPECT_EQ(doc.text(), original); // the step before the run is the one undone
    EXPECT_FALSE(doc.view()->model()->canUndo());
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(SetFromSwitchBar, NotCancelledTheRunIsOneUndoStep) {
    Doc doc;
    const QString original = largeText();
    doc.load(original);
    choose(doc);
    EXPECT_EQ(doc.text(), QString(original).replace(u' ', u'_'));
    doc.view()->editing().undo();
    EXPECT_EQ(doc.text(), original);
    EXPECT_FALSE(doc.view()->model()->canUndo());
}

} // namespace

namespace {

// Undo and redo cannot stop to repaint: a step that rewrites much of a large text shows its window
// at once, naming the work, with no Cancel (they write as they go); a typed step shows none.
TEST_F(SetFromSwitchBar, AWholeTextUndoOrRedoNamesItsWorkAtOnceWithoutCancel) {
    LongWork::setShowAfterMs(1'000'000'000); // never due by the clock within a test
    LongWork::setShowAtOnceFrom(1000);
    Doc doc;
    const QString original = largeText(200'000); // large enough for the busy cursor
    doc.load(original);
    choose(doc);
    doc.type(QStringLiteral("x"));
    QStringList shown; // what a window said while the text changed, "-" for none
    QObject::connect(doc.view()->model(), &TextModel::contentsChanged, doc.view(), [&shown] {
        QWidget* window = LongWorkHost::progressWindow();
        const bool busy =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        shown << (!window                              ? QStringLiteral("-")
                  : LongWorkHost::cancelButton(window) ? QStringLiteral("Cancel?")
                                                       : LongWorkHost::nameShown(window));
        if (!busy) shown.back() += QStringLiteral(" not busy");
    });
    QTest::keyClick(doc.view(), Qt::Key_Z, Qt::ControlModifier); // the typed x
    QTest::keyClick(doc.view(), Qt::Key_Z, Qt::ControlModifier); // the set
    EXPECT_EQ(doc.text(), original);
    QTest::keyClick(doc.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(doc.text(), QString(original).replace(u' ', u'_'));
    EXPECT_EQ(shown, (QStringList{"-", "Undoing…", "Redoing…"}));
    EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

// While work writes a text and only its own windows paint, a window that the window system
// resizes does not lay out its half-written text: it takes the new size once every window may
// paint again.
TEST(LongWorkPaintOnly, AResizeWaitsUntilTheWorkEnds) {
    tovtest::ShownLongWork host;
    LongWork::setPumpIntervalMs(0);
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        LongWork::Scope scope(host, QStringLiteral("Writing"), false);
        window.windowHandle()->resize(420, 260);
        ASSERT_TRUE(tovtest::waitUntil(
            [&] {
                LongWork::keepPainting();
                return window.windowHandle()->size() == QSize(420, 260);
            },
            tovtest::kPatientMs));
        LongWork::keepPainting();
        EXPECT_EQ(window.size(), QSize(300, 200));
    }
    LongWork::setPumpIntervalMs(50);
    EXPECT_EQ(window.size(), QSize(420, 260));
}

// A window shown while only the work's own windows paint gets its first expose after the work:
// without it the window would stay unpainted until something else exposed it.
TEST(LongWorkPaintOnly, AWindowShownMeanwhileIsPaintedAfterTheWork) {
    tovtest::ShownLongWork host;
    LongWork::setPumpIntervalMs(0);
    QWidget window;
    window.resize(300, 200);
    {
        LongWork::Scope scope(host, QStringLiteral("Writing"), false);
        window.show();
        ASSERT_TRUE(tovtest::waitUntil(
            [&] {
                LongWork::keepPainting();
                return window.windowHandle()->isExposed();
            },
            tovtest::kPatientMs));
        EXPECT_FALSE(window.testAttribute(Qt::WA_Mapped)) << "the window painted while the work wrote";
    }
    LongWork::setPumpIntervalMs(50);
    EXPECT_TRUE(window.testAttribute(Qt::WA_Mapped));
}
