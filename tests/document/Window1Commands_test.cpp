// The document window's commands: enabling and ticks, the View and Edit commands, the tools as one
// undo step each, the window modes and the information sheet.
#include "DocumentWindowTestSupport.h"
#include "StandInLinks.h"

#include "app/ui/App.h"
#include "document/ui/FindBar.h"
#include "document/ui/InfoSheet.h"
#include "shared/ui/Alive.h"
#include "text/PieceFind.h"
#include "text/PointSize.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

using doctest::Doc;

namespace {

Window1::MenuItemState stateOf(Doc& doc, const QString& name) {
    Window1::MenuItemState state;
    EXPECT_TRUE(doc->menuItemState(name, &state)) << name.toStdString();
    return state;
}

// Counts the times a window is hidden.
struct HideCounter : QObject {
    int count = 0;
    explicit HideCounter(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++count;
        return false;
    }
};

} // namespace

TEST(Window1Commands, EnablingAndTicksFollowTheWindow) {
    // Installed before the window, which takes the links installed when it is made.
    struct Links : tovtest::StandInLinks {
        Window1* asked = nullptr;
        void ShowRegisterFrameSheet(Window1* w) override { asked = w; }
    } links;
    Doc doc;
    struct Expect {
        const char* name;
        bool enabled;
    };
    // A new, empty window with nothing selected.
    const Expect fresh[] = {
        {"FileSave", true},
        {"FileSaveAs", true},
        {"EditSeparateUndo", true},
        {"EditDeleteSpecial", true},
        {"EditFindBar", true},
        {"EditPreventEditing", true},
        {"ViewZoomIn", true},
        {"ViewZoomOut", true},
        {"ViewInvisibles", true},
        {"ViewTabStops", true},
        {"ViewLineWrap", true},
        {"ViewPrioritizeSpeed", true},
        {"ToolsRemoveLineBreaks", false},
        {"ToolsReplaceAllLineBreaks", false},
        {"ToolSortAscending", false},
        {"ToolSortDescending", false},
        {"ToolsReverseSelectedRows", false},
        {"ToolsFloating", true},
        {"ToolsSelectCopy", true},
        {"ViewInfo", true},
        {"WindowRegister", true},
        {"WindowAdjustPosition", true},
    };
    for (const Expect& e : fresh)
        EXPECT_EQ(stateOf(doc, QLatin1String(e.name)).enabled, e.enabled) << e.name;
    for (const char* name : {"FileNew", "FileClose"}) { // the application's
        EXPECT_FALSE(doc->menuItemState(QLatin1String(name), nullptr)) << name;
        EXPECT_FALSE(doc->handleMenuCommand(QLatin1String(name))) << name;
    }

    doc.view()->editing().insertText(QStringLiteral("b\na"));
    EXPECT_TRUE(stateOf(doc, QStringLiteral("ToolsReplaceAllLineBreaks")).enabled);
    EXPECT_FALSE(stateOf(doc, QStringLiteral("EditPreventEditing")).enabled); // changed
    doc.select(0, 1);
    for (const char* name :
         {"ToolsRemoveLineBreaks", "ToolSortAscending", "ToolSortDescending", "ToolsReverseSelectedRows"})
        EXPECT_TRUE(stateOf(doc, QLatin1String(name)).enabled) << name;

    // A stale shortcut with nothing selected does nothing (the handler checks again).
    doc.select(3, 0);
    EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("ToolSortAscending")));
    EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("ToolsReverseSelectedRows")));
    EXPECT_EQ(doc.text(), QStringLiteral("b\na"));

    // The window-group sheet is the window-group subsystem's: it is always offered and opens on
    // this window.
    EXPECT_TRUE(stateOf(doc, QStringLiteral("WindowRegister")).enabled);
    doc->handleMenuCommand(QStringLiteral("WindowRegister"));
    EXPECT_EQ(links.asked, doc.window.data());
}

TEST(Window1Commands, ViewCommandsToggleAndTick) {
    Doc doc;
    struct Toggle {
        const char* name;
        std::function<bool()> value;
    };
    QuimbrelTextView* view = doc.view();
    const Toggle toggles[] = {
        {"ViewInvisibles", [&] { return view->appearance().myShowInvisibles && view->sc->ShowInvisibles; }},
        {"ViewTabStops", [&] { return view->appearance().myShowTabLines && view->sc->ShowTabLines; }},
        {"ViewLineWrap", [&] { return view->lineWrap(); }},
        {"ViewPrioritizeSpeed", [&] { return view->allowsNonContiguousLayout(); }},
        {"ToolsFloating",
         [&] { return doc->isFloating() && (doc->windowFlags() & Qt::WindowStaysOnTopHint); }},
        {"ToolsSelectCopy", [&] { return doc->UseCopySelected; }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        const QString name = QLatin1String(t.name);
        const bool before = stateOf(doc, name).checked;
        EXPECT_EQ(t.value(), before);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(doc->handleMenuCommand(name));
            EXPECT_EQ(stateOf(doc, name).checked, i == 0 ? !before : before);
            EXPECT_EQ(t.value(), i == 0 ? !before : before);
        }
    }
    EXPECT_TRUE(doc->isVisible()); // floating on and off keeps the window shown
    EXPECT_FALSE(doc->isDocumentChanged());
    EXPECT_FALSE(view->model()->canUndo());
}

TEST(Window1Commands, BiggerAndSmallerStepTheFontSize) {
    struct Case {
        double from;
        const char* command;
        double to;
    };
    const Case cases[] = {
        {12.0, "ViewZoomIn", 13.0}, {40.0, "ViewZoomIn", 41.0}, {10.0, "ViewZoomOut", 9.0},
        {9.0, "ViewZoomOut", 9.0},  {9.5, "ViewZoomOut", 8.5},
    };
    Doc doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        doc.view()->sc->FontSize = c.from;
        doc->handleMenuCommand(QLatin1String(c.command));
        EXPECT_EQ(doc.view()->sc->FontSize, c.to);
        // Drawn at the nearest whole pixel; the theme keeps its number.
        EXPECT_EQ(doc.view()->appearance().myFont.pixelSize(), PointSize::pixels(c.to));
    }
    EXPECT_FALSE(doc->isDocumentChanged());
}

TEST(Window1Commands, PreventEditingMakesTheTextReadOnly) {
    Doc first;
    first.type(QStringLiteral("abc"));
    // Disabled while the document has unsaved changes, and the handler checks it again.
    EXPECT_FALSE(stateOf(first, QStringLiteral("EditPreventEditing")).enabled);
    first->handleMenuCommand(QStringLiteral("EditPreventEditing"));
    EXPECT_TRUE(first.view()->isEditable());

    first.load(QStringLiteral("abc"));
    first.type(QStringLiteral("d"));
    first.view()->editing().undo(); // unchanged again, one step left to redo
    ASSERT_FALSE(first->isDocumentChanged());
    first->handleMenuCommand(QStringLiteral("EditPreventEditing"));
    EXPECT_TRUE(stateOf(first, QStringLiteral("EditPreventEditing")).checked);
    EXPECT_FALSE(first.view()->isEditable());
    EXPECT_FALSE(first.view()->model()->canRedo()); // the history is emptied
    first.type(QStringLiteral("x"));
    EXPECT_EQ(first.text(), QStringLiteral("abc"));
    EXPECT_EQ(first->centralWidget()->grab().toImage().pixelColor(100, 16), QColor(0xFF, 0x80, 0x00));

    // The tick is the one menu bar's, shared by every window.
    Doc second;
    EXPECT_TRUE(stateOf(second, QStringLiteral("EditPreventEditing")).checked);
    second->handleMenuCommand(QStringLiteral("EditPreventEditing"));
    EXPECT_FALSE(Window1::preventEditingTick());
    EXPECT_TRUE(second.view()->isEditable());
    second->handleMenuCommand(QStringLiteral("EditPreventEditing"));
    EXPECT_FALSE(second.view()->isEditable());
}

TEST(Window1Commands, ToolsRewriteAsOneUndoStepEach) {
    struct Case {
        const char* name;
        QString text;
        qsizetype start, length;
        const char* command;
        QString result;
        TextRange selection;
    };
    const Case cases[] = {
        {"sort up", QStringLiteral("b\na\n"), 0, 4, "ToolSortAscending", QStringLiteral("\na\nb"), {0, 4}},
        {"sort up CRLF", QStringLiteral("a\r\nb"), 0, 4, "ToolSortAscending", QStringLiteral("a\nb"), {0, 3}},
        {"sort numbers",
         QStringLiteral("x10\nx2"),
         0,
         6,
         "ToolSortAscending",
         QStringLiteral("x2\nx10"),
         {0, 6}},
        {"sort down",
         QStringLiteral("a\nc\nb"),
         0,
         5,
         "ToolSortDescending",
         QStringLiteral("c\nb\na"),
         {0, 5}},
        {"reverse",
         QStringLiteral("b\na\n"),
         0,
         4,
         "ToolsReverseSelectedRows",
         QStringLiteral("\na\nb"),
         {0, 4}},
        {"reverse part",
         QStringLiteral("xx12\n34yy"),
         2,
         5,
         "ToolsReverseSelectedRows",
         QStringLiteral("xx34\n12yy"),
         {2, 5}},
        {"remove breaks",
         QStringLiteral("a\r\nb\rc\nd"),
         0,
         8,
         "ToolsRemoveLineBreaks",
         QStringLiteral("abcd"),
         {0, 4}},
        {"breaks only",
         QStringLiteral("x\r\n\r\ny"),
         1,
         4,
         "ToolsRemoveLineBreaks",
         QStringLiteral("xy"),
         {1, 0}},
        // No equality test: a selection without a break is replaced by the same text, as a step.
        {"no break", QStringLiteral("xa by"), 1, 3, "ToolsRemoveLineBreaks", QStringLiteral("xa by"), {1, 3}},
        {"breaks only, the whole text",
         QStringLiteral("\r\n\r"),
         0,
         3,
         "ToolsRemoveLineBreaks",
         QString(),
         {0, 0}},
        {"all to LF",
         QStringLiteral("a\r\nb\rc"),
         1,
         2,
         "ToolsReplaceAllLineBreaks",
         QStringLiteral("a\nb\nc"),
         {1, 2}},
        // The selection keeps its numbers, brought within the shorter text.
        {"all to LF clamped",
         QStringLiteral("a\r\n\r\n"),
         4,
         1,
         "ToolsReplaceAllLineBreaks",
         QStringLiteral("a\n\n"),
         {3, 0}},
        {"delete special", QStringLiteral(u"aが"), 2, 0, "EditDeleteSpecial", QStringLiteral(u"aか"), {2, 0}},
        {"delete selection", QStringLiteral("abc"), 1, 1, "EditDeleteSpecial", QStringLiteral("ac"), {1, 0}},
        {"compose",
         QStringLiteral(u"か\u3099"),
         0,
         2,
         "ToolsComposeCCCSelection",
         QStringLiteral(u"が"),
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc;
        doc.load(c.text);
        doc.type(QStringLiteral("")); // nothing typed: the history is empty
        doc.select(c.start, c.length);
        EXPECT_TRUE(doc->handleMenuCommand(QLatin1String(c.command)));
        EXPECT_EQ(doc.text(), c.result);
        EXPECT_EQ(doc.view()->selectedRange(), c.selection);
        EXPECT_TRUE(doc->isDocumentChanged());
        doc.view()->editing().undo(); // one step takes the whole rewrite back
        EXPECT_EQ(doc.text(), c.text);
        EXPECT_FALSE(doc.view()->model()->canUndo());
        EXPECT_FALSE(doc->isDocumentChanged());
    }
    // Nothing to do: no change and no undo step.
    const Case unchanged[] = {
        {"sorted", QStringLiteral("a\nb"), 0, 3, "ToolSortAscending", {}, {}},
        {"equal rows", QStringLiteral("a\na"), 0, 3, "ToolSortDescending", {}, {}},
        {"one row", QStringLiteral("ab"), 0, 2, "ToolsReverseSelectedRows", {}, {}},
        {"no CR", QStringLiteral("a\nb"), 0, 0, "ToolsReplaceAllLineBreaks", {}, {}},
        {"at start", QStringLiteral("ab"), 0, 0, "EditDeleteSpecial", {}, {}},
        // Already composed, with characters NFC's quick check cannot pass alone.
        {"composed",
         QStringLiteral(u"x\u0301 \u3042\u3099\na\u1161"),
         0,
         8,
         "ToolsComposeCCCSelection",
         {},
         {}},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        Doc doc;
        doc.load(c.text);
        doc.select(c.start, c.length);
        doc->handleMenuCommand(QLatin1String(c.command));
        EXPECT_EQ(doc.text(), c.text);
        EXPECT_FALSE(doc.view()->model()->canUndo());
        EXPECT_FALSE(doc->isDocumentChanged());
    }
}

// The sorts and Remove Line Breaks end their undo step; Reverse leaves it open, so typing that
// continues right after the reversed rows (the caret put there without a click) joins its step.
TEST(Window1Commands, ToolsEndTheirUndoStepExceptReverse) {
    struct Case {
        const char* command;
        QString text;
        QString result;
        QString afterOneUndo; // with "!" typed after the result
    };
    const Case cases[] = {
        {"ToolSortAscending", QStringLiteral("b\na"), QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {"ToolsRemoveLineBreaks", QStringLiteral("b\na"), QStringLiteral("ba"), QStringLiteral("ba")},
        {"ToolsReverseSelectedRows", QStringLiteral("b\na"), QStringLiteral("a\nb"), QStringLiteral("b\na")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Doc doc;
        doc.load(c.text);
        doc.select(0, c.text.size());
        EXPECT_TRUE(doc->handleMenuCommand(QLatin1String(c.command)));
        ASSERT_EQ(doc.text(), c.result);
        doc.select(c.result.size(), 0);
        doc.type(QStringLiteral("!"));
        doc.view()->editing().undo();
        EXPECT_EQ(doc.text(), c.afterOneUndo);
    }
}

// Remove Line Breaks in Selection rewrites the text where it lies. On a text whose storage parts
// CR LF pairs between pieces that lie apart, from inside a line to inside another, it takes out every
// CR and LF (a pair split between two pieces too) and leaves the other separators; the result is
// selected. One undo step gives the text back byte for byte with the old selection, and redo the
// result again, the caret after it.
TEST(Window1Commands, RemoveLineBreaksRewritesATextInPiecesAsOneStep) {
    QString body;
    for (int i = 0; body.size() < 300'000; ++i)
        body += QStringLiteral(u"row %1\r\n\u2028x\ry\n\u2029").arg(i);
    Doc doc;
    doc.load(QStringLiteral("<>"));
    doc.select(1, 0);
    doc.view()->editing().insertText(body); // into pieces of their own
    const QString before = doc.text();
    bool pairParted = false;
    QChar last;
    const QChar* lastEnd = nullptr;
    doc.view()->model()->forEachPiece([&](QStringView piece) {
        if (piece.isEmpty()) return true;
        pairParted = pairParted || (last == u'\r' && piece.front() == u'\n' && piece.data() != lastEnd);
        last = piece.back();
        lastEnd = piece.data() + piece.size();
        return true;
    });
    ASSERT_TRUE(pairParted) << "no CR LF parted between two pieces";

    const TextRange sel{4, before.size() - 9};
    const QString expected = before.left(sel.start) +
                             before.mid(sel.start, sel.length).remove(u'\r').remove(u'\n') +
                             before.mid(sel.end());
    const qsizetype resultLength = expected.size() - (before.size() - sel.length);
    doc.select(sel.start, sel.length);
    EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("ToolsRemoveLineBreaks")));
    EXPECT_TRUE(doc.text() == expected);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{sel.start, resultLength}));
    doc.view()->editing().undo();
    EXPECT_TRUE(doc.text() == before);
    EXPECT_EQ(doc.view()->selectedRange(), sel);
    doc.view()->editing().redo();
    EXPECT_TRUE(doc.text() == expected);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{sel.start + resultLength, 0}));
    doc.view()->editing().undo();
    doc.view()->editing().undo(); // the inserted rows
    EXPECT_EQ(doc.text(), QStringLiteral("<>"));
    EXPECT_FALSE(doc.view()->model()->canUndo());
}

// With no line break to remove the text stays as it is, and typing afterwards still starts a step
// of its own rather than joining the typing before the command.
TEST(Window1Commands, RemoveLineBreaksWithoutBreaksEndsTheTypingStep) {
    Doc doc;
    doc.type(QStringLiteral("ab"));
    doc.select(0, 2);
    EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("ToolsRemoveLineBreaks")));
    EXPECT_EQ(doc.text(), QStringLiteral("ab"));
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{0, 2}));
    doc.select(2, 0);
    doc.type(QStringLiteral("c"));
    doc.view()->editing().undo();
    EXPECT_EQ(doc.text(), QStringLiteral("ab"));
}

TEST(Window1Commands, SeparateStartsANewUndoStep) {
    Doc doc;
    doc.type(QStringLiteral("ab"));
    doc->handleMenuCommand(QStringLiteral("EditSeparateUndo"));
    doc.type(QStringLiteral("cd"));
    doc.view()->editing().undo();
    EXPECT_EQ(doc.text(), QStringLiteral("ab"));
}

TEST(Window1Commands, FindBarFindsAndCloses) {
    Doc doc;
    doc.load(QStringLiteral("One two one TWO"));
    EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("EditFindBar")));
    FindBar* bar = doc->findBar;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->field()->hasFocus());
    EXPECT_GT(doc.view()->y(), 17); // the bar sits over the text

    QTest::keyClicks(bar->field(), QStringLiteral("two")); // searches as it is typed
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{4, 3}));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{12, 3})); // letter case ignored
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{4, 3})); // wrapped around
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{12, 3}));
    QTest::mouseClick(bar->findChild<QWidget*>(QStringLiteral("FindPrevious")), Qt::LeftButton);
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{4, 3}));

    QTest::keyClicks(bar->field(), QStringLiteral("x"));
    EXPECT_TRUE(bar->notFoundShown());
    EXPECT_EQ(doc.view()->selectedRange(), (TextRange{4, 3}));

    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(doc.view()->hasFocus());
    EXPECT_EQ(doc.view()->y(), 17);
}

// Back in the window (from another window, or an alert that stood on it), the keys go where they
// went before: into the find bar's field when it had them, else into the text.
TEST(Window1Commands, TheFocusComesBackWhereItWasWhenTheWindowIsActiveAgain) {
    for (const bool inTheBar : {true, false}) {
        SCOPED_TRACE(inTheBar ? "the find bar's field had the keys" : "the text had the keys");
        Doc doc;
        EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("EditFindBar")));
        FindBar* bar = doc->findBar;
        ASSERT_TRUE(bar->field()->hasFocus());
        if (!inTheBar) doc.view()->setFocus();

        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        doc->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(doc.window.data()));

        QWidget* focused = inTheBar ? static_cast<QWidget*>(bar->field()) : doc.view();
        EXPECT_TRUE(focused->hasFocus()) << "the keys go to " << QApplication::focusWidget()->metaObject()->className();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        EXPECT_EQ(bar->field()->text().toStdString(), inTheBar ? "typed" : "");
        EXPECT_EQ(doc.text().toStdString(), inTheBar ? "" : "typed");
    }
}

TEST(Window1Commands, FindBarSearchRules) {
    struct Case {
        QString text, what;
        qsizetype from;
        bool backward;
        qsizetype found;
    };
    const Case cases[] = {
        {QStringLiteral("abcABC"), QStringLiteral("abc"), 1, false, 3},
        {QStringLiteral("abcABC"), QStringLiteral("abc"), 4, false, 0},
        {QStringLiteral("abcABC"), QStringLiteral("ABC"), 3, true, 0},
        {QStringLiteral("abcABC"), QStringLiteral("abc"), 0, true, 3},
        {QStringLiteral("abc"), QStringLiteral("x"), 0, false, -1},
        {QStringLiteral("abc"), QString(), 0, false, -1},
        {QString(), QStringLiteral("a"), 0, true, -1},
        {QStringLiteral("abab"), QStringLiteral("AB"), 3, false, 0},
        // Backward, the occurrences as the find panel takes them: left to right, without overlap.
        {QStringLiteral("aaa"), QStringLiteral("aa"), 3, true, 0},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 3, true, 0},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 1, true, 2},
    };
    // The text in pieces of two units, as a document's storage cuts it.
    for (const Case& c : cases) {
        PieceFind::Pieces pieces;
        for (qsizetype at = 0; at < c.text.size(); at += 2)
            pieces.append(QStringView(c.text).sliced(at, std::min<qsizetype>(2, c.text.size() - at)));
        EXPECT_EQ(FindBar::find(pieces, c.what, c.from, c.backward), c.found) << c.text.toStdString();
    }
}

TEST(Window1Commands, InfoSheetShowsTheCounts) {
    struct Case {
        QString text;
        qsizetype start, length;
        const char* rows;
        const char* chars;
        const char* withoutBreaks;
        const char* selection;
    };
    const Case cases[] = {
        {QString(), 0, 0, "1", "0", "0", "0"},
        {QStringLiteral("a\n"), 0, 0, "2", "2", "1", "0"},
        {QStringLiteral("a\r\nb"), 0, 0, "2", "4", "2", "0"},
        {QStringLiteral(u"x\U0001F600y"), 1, 2, "1", "3", "3", "1"},
        {QStringLiteral("a\nb"), 0, 3, "2", "3", "2", "3"},
    };
    for (const Case& c : cases) {
        Doc doc;
        doc.load(c.text);
        doc.select(c.start, c.length);
        EXPECT_TRUE(doc->handleMenuCommand(QStringLiteral("ViewInfo")));
        auto* sheet = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->parentWidget(), doc.window.data());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->size(), QSize(252, 167));
        EXPECT_EQ(sheet->LabelCountRows->text(), QLatin1String(c.rows));
        EXPECT_EQ(sheet->LabelCountCharA->text(), QLatin1String(c.chars));
        EXPECT_EQ(sheet->LabelCountCharB->text(), QLatin1String(c.withoutBreaks));
        EXPECT_EQ(sheet->LabelCountCharC->text(), QLatin1String(c.selection));
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("SmallLabel3"))->text(),
                  QStringLiteral("Except Line Breaks:"));
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Rows:"));
        QTest::keyClick(sheet, Qt::Key_Return); // the default button closes it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Alive::myInfoSheet.isNull());
    }
}

TEST(Window1Commands, FloatingBringsTheWindowToTheFront) {
    Doc back;
    Doc front;
    // The level changes on the window as it is: it is never hidden or made anew on the way.
    HideCounter hides(back.window);
    QWindow* native = back->windowHandle();
    back->handleMenuCommand(QStringLiteral("ToolsFloating"));
    EXPECT_TRUE(back->isFloating());
    EXPECT_TRUE(back->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), back.window.data());
    EXPECT_EQ(back->windowHandle(), native);
    EXPECT_TRUE(native->flags() & Qt::WindowStaysOnTopHint);
    back->handleMenuCommand(QStringLiteral("ToolsFloating"));
    EXPECT_FALSE(native->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(back->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(hides.count, 0);
    back->handleMenuCommand(QStringLiteral("ToolsFloating"));
    // Adjust Position leaves a window inside the screen's area where it is and brings one that
    // reaches past the area's right edge back inside.
    const QRect area = back->screen()->availableGeometry();
    back->move(area.topLeft() + QPoint(20, 20));
    const QRect inside = back->frameGeometry();
    ASSERT_TRUE(area.contains(inside));
    back->handleMenuCommand(QStringLiteral("WindowAdjustPosition"));
    EXPECT_EQ(back->frameGeometry(), inside);
    back->move(area.right() - 100, area.top() + 20);
    back->handleMenuCommand(QStringLiteral("WindowAdjustPosition"));
    EXPECT_TRUE(area.contains(back->frameGeometry()));
    EXPECT_TRUE(back->isFloating()); // only Floating changes it
}
