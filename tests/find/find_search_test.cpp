// The find panel's searches on a real text view: plain and PCRE, forward and backward, with and
// without wrap-around, from a caret or a selected hit, over texts with CR, LF, CR LF and
// characters outside the Basic Multilingual Plane (all positions in UTF-16 units).
#include "TestSupport.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/FindSubject.h"
#include "find/forTextViewFind.h"
#include "find/ui/TextViewFindTarget.h"
#include "shared/forPlefs.h"
#include "text/PieceFind.h"
#include "text/forRegExMBSGeneral.h"

#include <gtest/gtest.h>

namespace {

// Kind picks plain or regular-expression search and whether case is ignored; Way picks forward or
// backward. run maps each pair onto the matching forTextViewFind call.
enum class Kind { Plain, PlainIgnoreCase, RegEx, RegExIgnoreCase };
enum class Way { Next, Previous };

// One row of the table: the text and selection before, the find text, the expected result (0 for a
// hit, -1 for none), the selection after, and how often the wrap callback must run. Positions are
// in UTF-16 units.
struct SearchCase {
    const char* name;
    Kind kind;
    Way way;
    // wrap is written into the wrap-around preference, which the searches read; it is not passed
    // to them.
    bool wrap;
    const char16_t* text;
    TextRange selection;
    const char16_t* find;
    SearchResult result;
    TextRange after;
    int wrapMessages;
};

// Only the regular-expression searches take the failures sink, where a pattern error is reported;
// the plain searches are called without it.
SearchResult run(FindTarget& target, const SearchCase& c, TextServices& failures) {
    const QString find = QString::fromUtf16(c.find);
    const bool ignoreCase = c.kind == Kind::PlainIgnoreCase || c.kind == Kind::RegExIgnoreCase;
    const bool regEx = c.kind == Kind::RegEx || c.kind == Kind::RegExIgnoreCase;
    if (c.way == Way::Next)
        return regEx ? forTextViewFind::RegExMBS_LoopSearch(target, find, ignoreCase, failures)
                     : forTextViewFind::NonRegEx_LoopSearch(target, find, ignoreCase);
    return regEx ? forTextViewFind::RegEx_PreviousLoopSearch(target, find, ignoreCase, failures)
                 : forTextViewFind::NonRegEx_PreviousLoopSearch(target, find, ignoreCase);
}

// 😀 is two units: "😀x😀x" has x at 2 and 5.
const SearchCase kCases[] = {
    // Plain forward.
    {"caret before a hit", Kind::Plain, Way::Next, true, u"abcabc", {0, 0}, u"bc", 0, {1, 2}, 0},
    {"selected hit passed over", Kind::Plain, Way::Next, true, u"abcabc", {1, 2}, u"bc", 0, {4, 2}, 0},
    {"caret on a hit finds it", Kind::Plain, Way::Next, false, u"abcabc", {4, 0}, u"bc", 0, {4, 2}, 0},
    {"wraps to the first hit", Kind::Plain, Way::Next, true, u"abcabc", {5, 0}, u"bc", 0, {1, 2}, 1},
    {"no wrap: stays", Kind::Plain, Way::Next, false, u"abcabc", {5, 0}, u"bc", -1, {5, 0}, 0},
    {"no hit anywhere: message, stays",
     Kind::Plain,
     Way::Next,
     true,
     u"abcabc",
     {2, 1},
     u"zz",
     -1,
     {2, 1},
     1},
    {"occurrences do not overlap", Kind::Plain, Way::Next, false, u"aaaa", {0, 2}, u"aa", 0, {2, 2}, 0},
    {"case counts", Kind::Plain, Way::Next, false, u"xabcx", {0, 0}, u"ABC", -1, {0, 0}, 0},
    {"case ignored", Kind::PlainIgnoreCase, Way::Next, false, u"xabcx", {0, 0}, u"ABC", 0, {1, 3}, 0},
    {"ignoring case, hit as long as the find text",
     Kind::PlainIgnoreCase,
     Way::Next,
     false,
     u"x\u00C9\U0001D400",
     {0, 0},
     u"\u00E9\U0001D400",
     0,
     {1, 3},
     0},
    {"after a non-BMP character", Kind::Plain, Way::Next, false, u"😀x😀x", {3, 0}, u"x", 0, {5, 1}, 0},
    {"a non-BMP find text", Kind::Plain, Way::Next, true, u"a😀b😀", {2, 1}, u"😀", 0, {4, 2}, 0},
    {"CR LF as two units", Kind::Plain, Way::Next, false, u"a\r\nb\r\nc", {2, 0}, u"\r\n", 0, {4, 2}, 0},
    {"lone CR", Kind::Plain, Way::Next, false, u"a\rb\nc", {0, 0}, u"\r", 0, {1, 1}, 0},
    // 𐐀 (U+10400, a capital letter) is D801 DC00: a find text opening with its second half is found
    // there ignoring case as exactly, its first unit matched as it is.
    {"half a pair, exact",
     Kind::Plain,
     Way::Next,
     false,
     u"a\U00010400b\U00010400b",
     {0, 0},
     u"\xDC00" u"b",
     0,
     {2, 2},
     0},
    {"half a pair, case ignored",
     Kind::PlainIgnoreCase,
     Way::Next,
     false,
     u"a\U00010400b\U00010400b",
     {3, 0},
     u"\xDC00" u"B",
     0,
     {5, 2},
     0},
    {"half a pair, case ignored, backward",
     Kind::PlainIgnoreCase,
     Way::Previous,
     false,
     u"a\U00010400b\U00010400b",
     {7, 0},
     u"\xDC00" u"b",
     0,
     {5, 2},
     0},
    {"half a pair, case ignored, backward from a hit",
     Kind::PlainIgnoreCase,
     Way::Previous,
     false,
     u"a\U00010400b\U00010400b",
     {5, 2},
     u"\xDC00" u"b",
     0,
     {2, 2},
     0},
    // Plain backward.
    {"previous before the caret", Kind::Plain, Way::Previous, true, u"abcabc", {6, 0}, u"abc", 0, {3, 3}, 0},
    {"previous from a selected hit",
     Kind::Plain,
     Way::Previous,
     true,
     u"abcabc",
     {3, 3},
     u"abc",
     0,
     {0, 3},
     0},
    {"previous hit must end before the caret",
     Kind::Plain,
     Way::Previous,
     false,
     u"abcabc",
     {5, 0},
     u"abc",
     0,
     {0, 3},
     0},
    {"previous takes occurrences left to right",
     Kind::Plain,
     Way::Previous,
     false,
     u"aaa",
     {3, 0},
     u"aa",
     0,
     {0, 2},
     0},
    {"previous wraps to the last hit",
     Kind::Plain,
     Way::Previous,
     true,
     u"xabcabc",
     {0, 0},
     u"abc",
     0,
     {4, 3},
     1},
    {"previous without wrap stays",
     Kind::Plain,
     Way::Previous,
     false,
     u"xabc",
     {1, 0},
     u"abc",
     -1,
     {1, 0},
     0},
    {"previous ignoring case",
     Kind::PlainIgnoreCase,
     Way::Previous,
     false,
     u"ABCx",
     {4, 0},
     u"abc",
     0,
     {0, 3},
     0},
    {"previous over non-BMP", Kind::Plain, Way::Previous, false, u"😀x😀x", {5, 0}, u"😀", 0, {3, 2}, 0},
    {"previous over CR LF", Kind::Plain, Way::Previous, false, u"a\r\nb\r\n", {6, 0}, u"b\r\n", 0, {3, 3}, 0},
    // Regular expressions forward.
    {"pattern from the caret", Kind::RegEx, Way::Next, false, u"a1b22c", {2, 0}, u"\\d+", 0, {3, 2}, 0},
    {"pattern case ignored", Kind::RegExIgnoreCase, Way::Next, false, u"xABx", {0, 0}, u"ab", 0, {1, 2}, 0},
    {"^ at the caret is passed over", Kind::RegEx, Way::Next, true, u"a\nb\nc", {2, 0}, u"^", 0, {4, 0}, 0},
    {"^ at the end wraps", Kind::RegEx, Way::Next, true, u"a\nb", {3, 0}, u"^", 0, {0, 0}, 1},
    {"empty match steps a whole pair", Kind::RegEx, Way::Next, false, u"😀😀", {0, 0}, u"x?", 0, {2, 0}, 0},
    {"$ before LF", Kind::RegEx, Way::Next, false, u"a\nb", {0, 0}, u"a$", 0, {0, 1}, 0},
    {"$ before CR", Kind::RegEx, Way::Next, false, u"a\rb", {0, 0}, u"a$", 0, {0, 1}, 0},
    {"$ before CR LF", Kind::RegEx, Way::Next, false, u"a\r\nb", {0, 0}, u"a$", 0, {0, 1}, 0},
    {"^ after CR LF", Kind::RegEx, Way::Next, false, u"a\r\nb", {0, 0}, u"^b", 0, {3, 1}, 0},
    {"dot takes a whole pair", Kind::RegEx, Way::Next, false, u"a😀b", {1, 0}, u".b", 0, {1, 3}, 0},
    {"pattern wraps", Kind::RegEx, Way::Next, true, u"x1yy", {2, 0}, u"\\d", 0, {1, 1}, 1},
    {"pattern without wrap", Kind::RegEx, Way::Next, false, u"x1yy", {2, 0}, u"\\d", -1, {2, 0}, 0},
    {"pattern nowhere", Kind::RegEx, Way::Next, true, u"xyz", {1, 0}, u"\\d", -1, {1, 0}, 1},
    {"look-behind sees before the caret",
     Kind::RegEx,
     Way::Next,
     false,
     u"ab",
     {1, 0},
     u"(?<=a)b",
     0,
     {1, 1},
     0},
    // Regular expressions backward.
    {"previous pattern", Kind::RegEx, Way::Previous, false, u"ab ab ab", {5, 0}, u"ab", 0, {3, 2}, 0},
    {"previous pattern over non-BMP",
     Kind::RegEx,
     Way::Previous,
     false,
     u"😀a😀a",
     {6, 0},
     u"😀a",
     0,
     {3, 3},
     0},
    {"previous pattern wraps", Kind::RegEx, Way::Previous, true, u"xab", {0, 0}, u"ab", 0, {1, 2}, 1},
    {"previous \\z only at the end: caret there",
     Kind::RegEx,
     Way::Previous,
     true,
     u"abc",
     {0, 0},
     u"\\z",
     -1,
     {3, 0},
     1},
    {"previous pattern nowhere without wrap",
     Kind::RegEx,
     Way::Previous,
     false,
     u"abc",
     {2, 0},
     u"\\d",
     -1,
     {2, 0},
     0},
};

// Lets googletest name a failing row by its name field instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchTable : public ::testing::TestWithParam<SearchCase> {};

// Each row sets wrap-around, loads the text into a fresh view with the given selection and
// searches once. It then compares the result, the selection left, the count of wrap callbacks and
// an empty error log.
TEST_P(SearchTable, SelectsTheHitInUtf16Units) {
    const SearchCase& c = GetParam();
    tovtest::RecordingTextErrors failures;
    forPlefs::pFindWrapAround = c.wrap;
    QuimbrelTextView view{tovtest::installedAlerts()};
    view.setString(QString::fromUtf16(c.text));
    view.setSelectedRange(c.selection.start, c.selection.length);
    int wrapped = 0;
    // The target calls this lambda each time a search wraps. A search that wraps and still finds
    // nothing counts too: the no-hit rows with wrap on expect 1.
    TextViewFindTarget target(&view, [&] { ++wrapped; });
    EXPECT_EQ(run(target, c, failures), c.result);
    EXPECT_EQ(view.selectedRange(), c.after);
    EXPECT_EQ(wrapped, c.wrapMessages);
    // No row has a bad pattern, so any recorded message means a search reported an error where
    // none was expected.
    EXPECT_TRUE(failures.messages.isEmpty());
}

// googletest names may hold only letters, digits and underscores, so every other character becomes
// _. The row index in front keeps apart two rows whose names would map alike.
INSTANTIATE_TEST_SUITE_P(Find, SearchTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    QString name = QString::fromUtf8(info.param.name);
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber()) ch = u'_';
    return QString(QString::number(info.index) + u'_' + name).toStdString();
});

// A pattern that does not compile: one message box forward (result -2); backward one box, or two
// when wrap-around runs the whole-text test as well (result -1).
TEST(Search, PatternThatDoesNotCompile) {
    const struct {
        Way way;
        bool wrap;
        SearchResult result;
        int boxes;
    } cases[] = {{Way::Next, false, -2, 1},
                 {Way::Next, true, -2, 1},
                 {Way::Previous, false, -1, 1},
                 {Way::Previous, true, -1, 2}};
    for (const auto& c : cases) {
        tovtest::RecordingTextErrors failures;
        forPlefs::pFindWrapAround = c.wrap;
        QuimbrelTextView view{tovtest::installedAlerts()};
        view.setString(QStringLiteral("abc"));
        view.setSelectedRange(1, 1);
        TextViewFindTarget target(&view, [] {});
        // Only kind, way and find matter to run here; a( leaves a group open, so the pattern does
        // not compile, and the other fields stay empty.
        const SearchCase sc{"", Kind::RegEx, c.way, c.wrap, u"", {}, u"a(", 0, {}, 0};
        EXPECT_EQ(run(target, sc, failures), c.result);
        ASSERT_EQ(failures.messages.size(), c.boxes);
        // Only the opening of the message, the prefix and its line break, is checked.
        EXPECT_TRUE(failures.messages.first().startsWith(QStringLiteral("RegEx Error: \n")));
        // A failed pattern leaves the selection as it was, at start 1 with length 1.
        EXPECT_EQ(view.selectedRange(), (TextRange{1, 1}));
    }
}

// An empty subject or an empty pattern is never a match and writes no message. The case flag
// decides whether A matches a, and only the unclosed ( writes a message.
TEST(Search, IsMatchNeedsSubjectAndPattern) {
    tovtest::RecordingTextErrors failures;
    EXPECT_FALSE(forTextViewFind::RegExMBS_IsMatch(QString(), QStringLiteral("a"), false, failures));
    EXPECT_FALSE(forTextViewFind::RegExMBS_IsMatch(QStringLiteral("a"), QString(), false, failures));
    EXPECT_TRUE(forTextViewFind::RegExMBS_IsMatch(QStringLiteral("xA"), QStringLiteral("a"), true, failures));
    EXPECT_FALSE(
        forTextViewFind::RegExMBS_IsMatch(QStringLiteral("xA"), QStringLiteral("a"), false, failures));
    EXPECT_TRUE(failures.messages.isEmpty());
    EXPECT_FALSE(
        forTextViewFind::RegExMBS_IsMatch(QStringLiteral("a"), QStringLiteral("("), false, failures));
    EXPECT_EQ(failures.messages.size(), 1);
}

// The prepared subject is kept while the text stands and made anew after any change, undo
// included, so a search never sees a stale text.
TEST(Search, SubjectFollowsEveryChange) {
    QuimbrelTextView view{tovtest::installedAlerts()};
    view.setString(QStringLiteral("abc"));
    // Asked twice with no change between, FindSubject::of gives the same prepared object.
    const auto first = FindSubject::of(*view.model());
    EXPECT_EQ(FindSubject::of(*view.model()), first);
    view.setSelectedRange(3, 0);
    view.editing().insertText(QStringLiteral("x"));
    const auto second = FindSubject::of(*view.model());
    // An insertion makes a new one holding abcx; after undo, the subject reads abc again.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->text(), QStringLiteral("abcx"));
    view.editing().undo();
    EXPECT_EQ(FindSubject::of(*view.model())->text(), QStringLiteral("abc"));

    // Wrap-around is off so a miss stays a miss. From 0, x is gone after the undo (-1); after redo
    // it is found at 3 with length 1.
    forPlefs::pFindWrapAround = false;
    TextViewFindTarget target(&view, [] {});
    view.setSelectedRange(0, 0);
    EXPECT_EQ(forTextViewFind::NonRegEx_LoopSearch(target, QStringLiteral("x"), false), -1);
    view.editing().redo();
    view.setSelectedRange(0, 0);
    EXPECT_EQ(forTextViewFind::NonRegEx_LoopSearch(target, QStringLiteral("x"), false), 0);
    EXPECT_EQ(view.selectedRange(), (TextRange{3, 1}));
}

// Rows are text, find text, limit, case flag and expected start. lastBefore gives the last
// occurrence ending by the limit among those a left-to-right scan takes without overlap. In aaaaa
// the scan takes aa at 0 and 2, so the answer is 2 and never 3. In xyzxyz with limit 5 the one at
// 3 ends at 6, leaving 0, and in xyz with limit 2 none fits.
TEST(Search, LastOccurrenceMatchesTheLeftToRightSplit) {
    const struct {
        const char16_t* text;
        const char16_t* find;
        qsizetype limit;
        bool ignoreCase;
        qsizetype expected;
    } cases[] = {{u"aaaaa", u"aa", 5, false, 2},   {u"aaaa", u"aa", 4, false, 2},
                 {u"abab", u"aba", 4, false, 0},   {u"ABAbab", u"aba", 6, true, 0},
                 {u"xyzxyz", u"xyz", 5, false, 0}, {u"xyz", u"xyz", 2, false, -1},
                 {u"xYzxyz", u"xyz", 6, true, 3}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        PieceFind::Pieces pieces;
        pieces.append(text);
        EXPECT_EQ(PieceFind::lastBefore(pieces, QString::fromUtf16(c.find), c.limit,
                                        c.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, nullptr),
                  c.expected)
            << text.toStdString();
    }
}

// The operations on a prepared subject answer as those on the text itself.
TEST(Search, PreparedSubjectAnswersAsTheText) {
    namespace R = forRegExMBSGeneral;
    // Each operation on a PcreSubject built once is compared with the same operation on the plain
    // QString. This runs over subjects with CR LF, a lone CR and surrogate pairs, for every
    // pattern and start position.
    tovtest::RecordingTextErrors failures;
    const char16_t* subjects[] = {u"a1\r\nb22\rc\U0001F600d", u"\U0001F600\U0001F600", u"xyz"};
    const char16_t* patterns[] = {u"\\d+", u"^", u"$", u"x?", u"(?<=b)\\d", u"."};
    for (const char16_t* subject : subjects) {
        const QString text = QString::fromUtf16(subject);
        const PcreSubject prepared(text);
        for (const char16_t* p : patterns) {
            const QString pattern = QString::fromUtf16(p);
            SCOPED_TRACE(pattern.toStdString());
            EXPECT_EQ(R::RegExMBS_Match(prepared, pattern, false, failures),
                      R::RegExMBS_Match(text, pattern, false, failures));
            EXPECT_EQ(R::RegExMBS_ReplaceAll(prepared, pattern, QStringLiteral("<\\0>"), true, failures),
                      R::RegExMBS_ReplaceAll(text, pattern, QStringLiteral("<\\0>"), true, failures));
            // at runs to text.size() inclusive, since patterns such as $, ^ and x? can match empty
            // at the very end.
            for (qint64 at = 0; at <= text.size(); ++at) {
                EXPECT_EQ(R::RegExMBS_LastMatchStartBLenB(prepared, pattern, at, false, failures),
                          R::RegExMBS_LastMatchStartBLenB(text, pattern, at, false, failures));
                const QList<qint64> first = R::RegExMBS_FirstMatch(prepared, pattern, at, false, failures);
                const qint64 start = R::RegExMBS_MatchStartPointB(text, pattern, at, false, failures);
                // FirstMatch gives an empty list for no match, else the start then the length. The
                // text-side calls give the start (-1 for none) and the length separately.
                EXPECT_EQ(first.isEmpty() ? -1 : first.at(0), start) << at;
                if (!first.isEmpty()) {
                    EXPECT_EQ(first.at(1), R::RegExMBS_MatchStrLen(text, pattern, at, false, failures));
                }
            }
        }
    }
    // A pattern that compiles but finds nothing leaves failed false and writes nothing; one that
    // does not compile sets failed and writes one message.
    bool failed = false;
    EXPECT_TRUE(R::RegExMBS_FirstMatch(PcreSubject(QStringLiteral("a")), QStringLiteral("b"), 0, false,
                                       failures, &failed)
                    .isEmpty());
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failures.messages.isEmpty());
    R::RegExMBS_FirstMatch(PcreSubject(QStringLiteral("a")), QStringLiteral("("), 0, false, failures,
                           &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(failures.messages.size(), 1);
}

} // namespace
