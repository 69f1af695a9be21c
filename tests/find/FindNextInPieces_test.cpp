// A regular expression's Find Next on an edited document reads the text where it lies: it selects
// what a search of the whole text finds wherever the edits left the storage in blocks (inside a
// match, between CR and LF, inside a surrogate pair, just after a line end), round the end too, and
// keeps no copy of the text once it has ended.
#include "TestSupport.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/forTextViewFind.h"
#include "find/ui/TextViewFindTarget.h"
#include "shared/forPlefs.h"
#include "text/MemoryBound.h"
#include "text/PieceRegex.h"

#include <gtest/gtest.h>

namespace {

// A text loaded is cut into chunks of 2048 units that lie one after another in its block; a key
// typed in a chunk moves that chunk to storage of its own. Each case types one unit at 10 (and at
// `alsoAt`, when given): its chunk then ends at 2049, or 4098, where the blocks meet.
struct Case {
    const char* what;
    QString text;
    qsizetype alsoAt;
    const char16_t* pattern;
    bool ignoreCase;
    qsizetype from; // the caret, in the edited text
    TextRange selected;
    int wrapped;
};

QString as(qsizetype n) {
    return QString(n, QLatin1Char('a'));
}

const QString kLines = QStringLiteral("xyz") + QStringLiteral("line\r\n").repeated(700);

const Case kCases[] = {
    {"a match across the blocks",
     as(4093) + u"QZXJ-2024" + as(3000),
     4000,
     u"QZXJ-\\d+",
     false,
     0,
     {4095, 9},
     0},
    {"ignoring case", as(4093) + u"QZXJ-2024" + as(3000), 4000, u"qzxj-\\d+", true, 0, {4095, 9}, 0},
    {"a look-behind into the block before",
     as(4093) + u"QZXJ-2024" + as(3000),
     4000,
     u"(?<=QZX)J",
     false,
     0,
     {4098, 1},
     0},
    {"a line end cut between CR and LF", kLines, -1, u"e\\R", false, 2045, {2047, 3}, 0},
    {"no line start between CR and LF", kLines, -1, u"^\\n|\\r\\n^l", false, 2045, {2048, 3}, 0},
    {"a surrogate pair cut in two", as(2047) + u"😀b" + as(3000), -1, u"😀b", false, 0, {2048, 3}, 0},
    {"a look-behind on a pair cut in two",
     as(2047) + u"😀b" + as(3000),
     -1,
     u"(?<=😀)b",
     false,
     0,
     {2050, 1},
     0},
    {"a line start just after the blocks meet",
     as(2047) + u"\nbar" + as(3000),
     -1,
     u"\\n^bar",
     false,
     0,
     {2048, 4},
     0},
    {"round the end to the first match",
     as(4093) + u"QZXJ-2024" + as(3000),
     4000,
     u"QZXJ-\\d+",
     false,
     5000,
     {4095, 9},
     1},
};

TEST(FindNextInPieces, SelectsWhatTheWholeTextGivesWhereverTheEditsCutIt) {
    forPlefs::pFindWrapAround = true;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        tovtest::RecordingTextErrors failures;
        QuimbrelTextView view{tovtest::installedAlerts()};
        view.setString(c.text);
        ASSERT_TRUE(view.model()->replace(10, 0, QStringLiteral("k")));
        if (c.alsoAt >= 0) {
            ASSERT_TRUE(view.model()->replace(c.alsoAt, 0, QStringLiteral("k")));
        }
        ASSERT_FALSE(view.model()->sharesText()); // in blocks
        view.setSelectedRange(c.from, 0);
        int wrapped = 0;
        TextViewFindTarget target(&view, [&] { ++wrapped; });
        const QString pattern = QString::fromUtf16(c.pattern);
        EXPECT_EQ(forTextViewFind::RegExMBS_LoopSearch(target, pattern, c.ignoreCase, failures), 0);
        EXPECT_EQ(view.selectedRange(), c.selected);
        EXPECT_EQ(wrapped, c.wrapped);
        EXPECT_TRUE(failures.messages.isEmpty());
        // The same as the first match of the joined text.
        const QString whole = view.model()->text();
        PcreRegex re(pattern, {c.ignoreCase, true});
        PcreBudget budget(whole.size());
        const PcreSubject subject(whole);
        ASSERT_EQ(re.exec(subject, c.wrapped ? 0 : c.from, budget), PcreRegex::Result::Match);
        EXPECT_EQ((TextRange{re.groupStart(0), re.groupEnd(0) - re.groupStart(0)}), c.selected);
    }
}

// Find Next after a key on a text of 4 Mi units: no copy of the text is left behind (before, the
// search's copy, twice the text's size in bytes, stayed until the next edit), and what the search
// copied meanwhile is a small part of the text.
TEST(FindNextInPieces, KeepsNoCopyOfTheTextOnceTheSearchHasEnded) {
    forPlefs::pFindWrapAround = true;
    const QString text =
        QStringLiteral("日本語の text と English words here.\n").repeated(4 << 20 >> 5) + u"QZXJ-2024";
    tovtest::RecordingTextErrors failures;
    QuimbrelTextView view{tovtest::installedAlerts()};
    view.setString(text);
    view.setSelectedRange(0, 0);
    view.editing().insertText(QStringLiteral("x"));
    ASSERT_FALSE(view.model()->sharesText());
    const qint64 cachedBefore = MemoryBound::cachedBytes();
    TextViewFindTarget target(&view, [] {});
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "round the end" : "forward");
        view.setSelectedRange(wrap ? view.model()->length() : 1, 0);
        PieceRegex::resetCopiedOnThisThread();
        ASSERT_EQ(forTextViewFind::RegExMBS_LoopSearch(target, QStringLiteral("QZXJ-\\d+"), false, failures),
                  0);
        EXPECT_EQ(view.selectedRange(), (TextRange{text.size() + 1 - 9, 9}));
        EXPECT_EQ(MemoryBound::cachedBytes(), cachedBefore);
        EXPECT_LT(PieceRegex::copiedOnThisThread().units, text.size() / 20);
    }
}

} // namespace
