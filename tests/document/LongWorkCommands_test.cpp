// Whole-document commands as long work: a set chosen from the switch bar shows the progress window
// and its Cancel leaves the text and the undo history as they were; so do the tools on a large
// selection and Info on a large text.
#include "DocumentWindowTestSupport.h"
#include "LongWorkTestSupport.h"
#include "LowerLinksStandIn.h"
#include "ShownLongWork.h"
#include "TestSupport.h"

#include "document/ui/FindBar.h"
#include "document/ui/InfoSheet.h"
#include "document/ui/SwitchBar.h"
#include "formatting/FormattingRun.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/LongWorkHost.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"
#include "text/SortArray.h"
#include "text/UnicodeNormalization.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

using doctest::Doc;
using namespace Qt::Literals::StringLiterals;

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

namespace {

// Counts the long work begun, by name, and cancels each that can be at its first pump when told to.
class WorkCounter : public LongWork::Host {
public:
    explicit WorkCounter(bool cancels)
        : cancels_(cancels), previous_(&Installed<LongWork::Host>::get()),
          interval_(LongWork::pumpIntervalMs()) {
        Installed<LongWork::Host>::install(this);
        LongWork::setPumpIntervalMs(0);
    }
    ~WorkCounter() override {
        Installed<LongWork::Host>::install(previous_);
        LongWork::setPumpIntervalMs(interval_);
    }
    WorkCounter(const WorkCounter&) = delete;
    WorkCounter& operator=(const WorkCounter&) = delete;
    void begun(LongWork::Scope& scope) override { names << scope.name(); }
    void ending(LongWork::Scope&) override {}
    void pump(LongWork::Scope& scope) override {
        if (cancels_ && scope.cancellable()) scope.cancel();
    }
    void cancellableChanged(LongWork::Scope&) override {}
    QStringList names; // of the work begun

private:
    bool cancels_;
    LongWork::Host* previous_;
    int interval_;
};

// Rows of a text large enough for long work (past a mebi-unit), in no order, with surrogate pairs
// and marks that compose, joined by `lineBreak`.
QString largeRows(const QString& lineBreak) {
    QString text;
    for (int i = 0; text.size() < (qsizetype(1) << 20) + 4096; ++i) {
        text += QStringLiteral(u"row %1 αβ \U0001F600 か\u3099 e\u0301 ").arg((i * 7919) % 10007);
        text += QString(40, QChar(u'a' + i % 26));
        text += lineBreak;
    }
    return text;
}

// The large rows loaded into `doc` and typed into, so that the text lies in pieces.
void loadInPieces(Doc& doc, const QString& lineBreak) {
    doc.load(largeRows(lineBreak));
    doc.select(2, 0);
    doc.type(u"x"_s);
}

// What each tool made of a selection before the tools read the document where it lies: the
// selected text copied, its rows split and joined.
QString toolResult(const char* command, const QString& selected) {
    const QString command_ = QLatin1String(command);
    QStringList rows = QString(selected).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').split(u'\n');
    if (command_ == "ToolSortAscending"_L1) {
        SortArray::Ascending(rows);
        return rows.join(u'\n');
    }
    if (command_ == "ToolSortDescending"_L1) {
        SortArray::Descending(rows);
        return rows.join(u'\n');
    }
    if (command_ == "ToolsReverseSelectedRows"_L1) {
        std::reverse(rows.begin(), rows.end());
        return rows.join(u'\n');
    }
    if (command_ == "ToolsRemoveLineBreaks"_L1) return QString(selected).remove(u'\r').remove(u'\n');
    if (command_ == "ToolsComposeCCCSelection"_L1) return UnicodeNormalization::NFC_Safety(selected);
    return QString(); // Delete Special deletes the selection
}

const char* const kTools[] = {
    "ToolSortAscending",     "ToolSortDescending",       "ToolsReverseSelectedRows",
    "ToolsRemoveLineBreaks", "ToolsComposeCCCSelection", "EditDeleteSpecial",
};

// A tool on a large selection is long work: it reads the document where it lies, gives what it
// gave when it copied the selection, is one undo step, and its Cancel leaves the text and its
// history as they were. The text was typed into first, so that it lies in pieces.
TEST(LongWorkTools, ALargeSelectionIsLongWorkThatCancelLeavesAsItWas) {
    const struct Text {
        const char* name;
        QString lineBreak;
    } texts[] = {{"LF", u"\n"_s}, {"CRLF", u"\r\n"_s}, {"CR", u"\r"_s}};
    for (const Text& t : texts) {
        Doc doc;
        loadInPieces(doc, t.lineBreak);
        const QString before = doc.text();
        // From inside the second row to inside the last.
        const TextRange sel{before.indexOf(t.lineBreak) + 3,
                            before.size() - 7 - (before.indexOf(t.lineBreak) + 3)};
        for (const char* command : kTools) {
            SCOPED_TRACE(std::string(t.name) + " " + command);
            const QString expected = before.left(sel.start) +
                                     toolResult(command, before.mid(sel.start, sel.length)) +
                                     before.mid(sel.end());
            {
                WorkCounter cancelling(true);
                doc.select(sel.start, sel.length);
                EXPECT_TRUE(doc->handleMenuCommand(QLatin1String(command)));
                EXPECT_EQ(cancelling.names, QStringList{u"Editing…"_s});
                EXPECT_TRUE(doc.text() == before) << "changed by a cancelled tool";
            }
            WorkCounter counter(false);
            doc.select(sel.start, sel.length);
            const qint64 copied = doc.view()->model()->unitsCopied();
            EXPECT_TRUE(doc->handleMenuCommand(QLatin1String(command)));
            EXPECT_EQ(counter.names.value(0), u"Editing…"_s);
            // Only the ends of the replaced text, kept for the undo, are copied out of the document.
            EXPECT_LT(doc.view()->model()->unitsCopied() - copied, sel.length / 4)
                << "the selection was copied";
            EXPECT_TRUE(doc.text() == expected) << "not what the tool gave before";
            doc.view()->editing().undo();
            EXPECT_TRUE(doc.text() == before) << "not one undo step";
        }
        doc.view()->editing().undo(); // the typed x: nothing else was left in the history
        EXPECT_FALSE(doc.view()->model()->canUndo()) << t.name;
    }
}

// Compose Selection over a large selection already composed, whose marks NFC's quick check cannot
// pass alone (an acute after a letter without an accented form, a voiced sound mark after a kana
// without a voiced form, a Hangul vowel after no leading consonant): nothing changes, no undo step
// is made, and the selection is read where it lies, never copied.
TEST(LongWorkTools, ComposingALargeComposedSelectionChangesNothing) {
    QString text;
    for (int i = 0; text.size() < (qsizetype(1) << 20) + 4096; ++i)
        text += QStringLiteral(u"row %1 x\u0301 \u3042\u3099 a\u1161 \U0001F600\n").arg(i);
    Doc doc;
    doc.load(text);
    doc.select(0, text.size());
    const qint64 copied = doc.view()->model()->unitsCopied();
    EXPECT_TRUE(doc->handleMenuCommand(u"ToolsComposeCCCSelection"_s));
    EXPECT_TRUE(doc.text() == text) << "the text changed";
    EXPECT_FALSE(doc.view()->model()->canUndo());
    EXPECT_FALSE(doc->isDocumentChanged());
    EXPECT_LT(doc.view()->model()->unitsCopied() - copied, text.size() / 4) << "the selection was copied";
}

// The counts of a text, as Info gives them: rows, characters (a surrogate pair once), characters
// without line breaks, and the characters of [start, end).
QStringList counts(const QString& text, qsizetype start, qsizetype end) {
    const auto characters = [](QStringView part) {
        qsizetype pairs = 0;
        for (qsizetype i = 1; i < part.size(); ++i)
            pairs += part[i].isLowSurrogate() && part[i - 1].isHighSurrogate();
        return part.size() - pairs;
    };
    const qsizetype breaks = text.count(u"\r\n"_s) + text.count(QRegularExpression(u"\r(?!\n)|(?<!\r)\n"_s));
    const qsizetype all = characters(text);
    return {QString::number(breaks + 1), QString::number(all),
            QString::number(all - text.count(u'\r') - text.count(u'\n')),
            QString::number(characters(QStringView(text).sliced(start, end - start)))};
}

// Info on a large text counts as long work, and its Cancel shows no counts.
TEST(LongWorkTools, InfoOnALargeTextIsLongWork) {
    Doc doc;
    loadInPieces(doc, u"\r\n"_s);
    const QString text = doc.text();
    doc.select(5, text.size() - 9);
    {
        WorkCounter cancelling(true);
        EXPECT_TRUE(doc->handleMenuCommand(u"ViewInfo"_s));
        EXPECT_EQ(cancelling.names, QStringList{u"Counting…"_s});
        EXPECT_TRUE(Alive::myInfoSheet.isNull()) << "counts shown after Cancel";
    }
    WorkCounter counter(false);
    const qint64 copied = doc.view()->model()->unitsCopied();
    EXPECT_TRUE(doc->handleMenuCommand(u"ViewInfo"_s));
    EXPECT_EQ(doc.view()->model()->unitsCopied(), copied);
    EXPECT_EQ(counter.names, QStringList{u"Counting…"_s});
    auto* sheet = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ((QStringList{sheet->LabelCountRows->text(), sheet->LabelCountCharA->text(),
                           sheet->LabelCountCharB->text(), sheet->LabelCountCharC->text()}),
              counts(text, 5, text.size() - 4));
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With the program's own host: the progress window names the work, and Escape there cancels it.
TEST_F(SetFromSwitchBar, EscapeCancelsALargeToolAndInfo) {
    Doc doc;
    doc.load(largeRows(u"\n"_s));
    const QString before = doc.text();
    for (const char* command : {"ToolsReverseSelectedRows", "ViewInfo"}) {
        SCOPED_TRACE(command);
        doc.select(0, before.size());
        QString named;
        bool offered = false;
        tovtest::endAtFirstWindow(host, named, offered, doc.view());
        EXPECT_TRUE(doc->handleMenuCommand(QLatin1String(command)));
        host.setPumpHook({});
        EXPECT_FALSE(named.isEmpty());
        EXPECT_TRUE(offered) << "no Cancel";
        EXPECT_TRUE(doc.text() == before);
        EXPECT_TRUE(Alive::myInfoSheet.isNull());
        EXPECT_FALSE(doc.view()->model()->canUndo());
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// Every long work of a document window on a large text, cancelled halfway through its looks at
// Cancel (LongWork's polls, counted, never timed), ends at the look that finds it cancelled and
// leaves the text and its history as they were; not cancelled, it does its work. The text was typed
// into first, so that it lies in pieces.
TEST_F(SetFromSwitchBar, EveryLongWorkOfTheWindowEndsAtTheLookThatFindsItCancelled) {
    Doc doc;
    loadInPieces(doc, u"\r\n"_s);
    const QString before = doc.text();
    const auto selectAll = [&] { doc.select(0, before.size()); };
    const auto command = [&](const char* name) {
        return [&doc, &selectAll, name] {
            selectAll();
            doc->handleMenuCommand(QLatin1String(name));
        };
    };
    const struct {
        const char* name;
        std::function<void()> work;
        bool changes; // the text, when not cancelled
    } works[] = {
        {"Sort ascending", command("ToolSortAscending"), true},
        {"Sort descending", command("ToolSortDescending"), true},
        {"Reverse", command("ToolsReverseSelectedRows"), true},
        {"Remove Line Breaks", command("ToolsRemoveLineBreaks"), true},
        {"Compose", command("ToolsComposeCCCSelection"), true},
        {"Delete Special", command("EditDeleteSpecial"), true},
        {"Replace All Line Breaks with LF", command("ToolsReplaceAllLineBreaks"), true},
        {"a set from the switch bar", [&] { choose(doc); }, true},
        {"Info", command("ViewInfo"), false},
        {"Find Next in the find bar",
         [&] {
             doc.select(0, 0);
             doc->handleMenuCommand(u"EditFindBar"_s);
             doc->findBar->field()->setText(u"nowhere in the text"_s);
             doc->findBar->findNext();
             doc->findBar->closeBar();
         },
         false},
    };
    std::atomic<int> looks{0}; // also made by a search beside the window's thread
    std::atomic<int> cancelAt{0};
    LongWork::setPollObserver([&](LongWork::Scope& scope) {
        if (++looks == cancelAt.load()) scope.cancel();
    });
    for (const auto& w : works) {
        SCOPED_TRACE(w.name);
        looks = 0;
        cancelAt = 0;
        w.work();
        const int lookedWhole = looks.load();
        EXPECT_GT(lookedWhole, 0);
        EXPECT_EQ(doc.text() != before, w.changes);
        if (QWidget* sheet = Alive::myInfoSheet.data()) {
            sheet->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (w.changes) doc.view()->editing().undo();
        ASSERT_TRUE(doc.text() == before);
        looks = 0;
        cancelAt = std::max(1, lookedWhole / 2);
        w.work();
        EXPECT_EQ(looks.load(), cancelAt.load()) << "looked on after the work was cancelled";
        EXPECT_TRUE(doc.text() == before) << "changed by a cancelled work";
        EXPECT_TRUE(Alive::myInfoSheet.isNull()) << "counts shown after Cancel";
        EXPECT_EQ(LongWorkHost::progressWindow(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    LongWork::setPollObserver({});
    doc.view()->editing().undo(); // the typed x: nothing else was left in the history
    EXPECT_FALSE(doc.view()->model()->canUndo());
}

} // namespace
