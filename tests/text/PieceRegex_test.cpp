// A regular expression's search over a text in pieces finds what the search of the joined text
// finds, wherever blocks of storage meet: inside a match, between CR and LF, inside a surrogate
// pair, just after a line end, before a look-behind's text, and round the end of the text.
#include "text/PcreRegex.h"
#include "text/PieceRegex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QString u(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The text held as a loaded and edited document holds it: each stretch between two cuts lies in
// one block of storage of its own, read as pieces of at most `piece` units that follow one
// another in it; where two stretches meet, so do two blocks.
struct InBlocks {
    InBlocks(const QString& text, std::vector<qsizetype> cuts, qsizetype piece = 2048) {
        cuts.insert(cuts.begin(), 0);
        cuts.push_back(text.size());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            if (cuts[i + 1] > cuts[i]) blocks.push_back(text.mid(cuts[i], cuts[i + 1] - cuts[i]));
        for (const QString& block : blocks)
            for (qsizetype at = 0; at < block.size(); at += piece)
                pieces.append(QStringView(block).sliced(at, std::min(piece, block.size() - at)));
    }
    std::vector<QString> blocks;
    PieceFind::Pieces pieces;
};

// "no match", "too long", or the match's start and length.
std::string described(PcreRegex::Result result, qsizetype start, qsizetype end) {
    if (result == PcreRegex::Result::NoMatch) return "no match";
    if (result == PcreRegex::Result::LimitReached) return "too long";
    return std::to_string(start) + "+" + std::to_string(end - start);
}

std::string inJoinedText(const QString& text, const QString& pattern, bool caseless, qsizetype start) {
    PcreRegex re(pattern, {caseless, true});
    EXPECT_TRUE(re.isValid()) << pattern.toStdString();
    const PcreSubject subject(text);
    PcreBudget budget(text.size());
    const PcreRegex::Result result = re.exec(subject, start, budget);
    return described(result, re.groupStart(0), re.groupEnd(0));
}

std::string inPieces(const InBlocks& text, const QString& pattern, bool caseless, qsizetype start) {
    PcreRegex re(pattern, {caseless, true});
    PcreBudget budget(text.pieces.size());
    qsizetype matchStart = -1, matchEnd = -1;
    const PcreRegex::Result result = PieceRegex::first(re, text.pieces, start, budget, matchStart, matchEnd);
    return described(result, matchStart, matchEnd);
}

struct Case {
    const char* what;
    const char16_t* text;
    std::vector<qsizetype> cuts;
    const char16_t* pattern;
    bool caseless;
    qsizetype start;
    std::string found; // in the joined text, and so in the pieces
};

// 😀 is D83D DE00: two units.
const Case kCases[] = {
    {"a match across blocks", u"xx abcdef yy", {6}, u"abc[d]ef", false, 0, "3+6"},
    {"a match across three blocks", u"xx abcdef yy", {4, 5, 7}, u"b.*f", false, 0, "4+5"},
    {"a greedy repeat that the cut would end", u"aaaaaaab", {3}, u"a+b?", false, 1, "1+7"},
    {"a look-behind into the block before", u"foobar", {3}, u"(?<=foo)bar", false, 0, "3+3"},
    {"a negative look-behind into the block before", u"foobar xbar", {3}, u"(?<!o)bar", false, 0, "8+3"},
    {"no word boundary where blocks meet", u"foobar bar", {3}, u"\\bbar", false, 0, "7+3"},
    {"no text start where blocks meet", u"foobar\nbar", {3}, u"\\Abar|^bar", false, 0, "7+3"},
    {"a line start just after a block's last line end", u"foo\nbar", {4}, u"\\n^bar", false, 0, "3+4"},
    {"a line end before a line end cut in two", u"foo\r\nbar", {4}, u"o$\\r\\n", false, 0, "2+3"},
    {"\\R over a CR LF cut in two", u"foo\r\nbar", {4}, u"o\\R", false, 0, "2+3"},
    {"a dot does not take a line end's CR", u"ab\r\ncd", {3}, u"b.|\\n.", false, 0, "3+2"},
    {"no line start between CR and LF", u"ab\r\ncd", {3}, u"^\\n?c", false, 0, "4+1"},
    {"a surrogate pair cut in two", u"ab😀cd", {3}, u"b😀c", false, 0, "1+4"},
    {"a look-behind on a pair cut in two", u"ab😀cd", {3}, u"(?<=😀)c", false, 0, "4+1"},
    {"a start inside a pair cut in two", u"ab😀cd", {3}, u".", false, 3, "4+1"},
    {"a lone surrogate at a block's end",
     u"ab\xD83D"
     u"cd",
     {3},
     u"\\x{FFFD}c",
     false,
     0,
     "2+2"},
    {"ignoring case across blocks", u"xx\u00C4BC\u00D6 yy", {3, 4}, u"\u00E4bc\u00F6", true, 0, "2+4"},
    {"from after the last match: none", u"abc abc", {5}, u"abc", false, 5, "no match"},
    {"round the end: from the start", u"abc abc", {5}, u"abc", false, 0, "0+3"},
    {"an empty match at the start", u"abc", {1}, u"x*", false, 1, "1+0"},
    {"an empty match at the end", u"abc", {1}, u"$", false, 0, "3+0"},
    {"a back-reference across blocks", u"xyzxyz", {4}, u"(xyz)\\1", false, 0, "0+6"},
    {"\\G, searched whole", u"ab ab", {2}, u"\\Gab", false, 3, "3+2"},
    {"(*COMMIT), searched whole", u"xxaxb", {3}, u"a(*COMMIT)b|xb", false, 0, "no match"},
    {"a look-behind nested in a look-behind", u"abcd", {2}, u"(?<=(?<=a)b)c", false, 0, "2+1"},
};

TEST(PieceRegex, FindsWhatTheJoinedTextGivesWhereverBlocksMeet) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString text = u(c.text), pattern = u(c.pattern);
        ASSERT_EQ(inJoinedText(text, pattern, c.caseless, c.start), c.found);
        EXPECT_EQ(inPieces(InBlocks(text, c.cuts), pattern, c.caseless, c.start), c.found);
        // The same blocks read as pieces of one unit each.
        EXPECT_EQ(inPieces(InBlocks(text, c.cuts, 1), pattern, c.caseless, c.start), c.found);
    }
}

// Long texts, where windows lie in the blocks and are copied only where blocks meet: a match that
// runs past the first windows, a look-behind longer than a small window's room, and a block met
// just after a line end.
TEST(PieceRegex, FindsWhatTheJoinedTextGivesOverWindowsOfLongTexts) {
    const QString as(300'000, QLatin1Char('a'));
    const QString lines = QStringLiteral("line of text\r\n").repeated(30'000);
    const QString empty(300'000, QLatin1Char('\n'));
    const QString crlf = QStringLiteral("\r\n").repeated(150'000);
    const struct {
        const char* what;
        QString text;
        std::vector<qsizetype> cuts;
        const char16_t* pattern;
        qsizetype start;
        std::string found;
    } cases[] = {
        {"a match longer than the windows", as + u"b", {100'000}, u"a+b", 5, "5+299996"},
        {"a match from before a cut to far after it",
         u"b" + as + u"c",
         {70'000, 70'001},
         u"ba+c",
         0,
         "0+300002"},
        {"a long look-behind", as + u"b", {299'990}, u"(?<=a{1000})b", 0, "300000+1"},
        {"a line start after a cut", lines + u"x", {14 * 30'000}, u"\\n^x", 0, "419999+2"},
        {"a line end cut in two far in", lines, {14 * 20'000 - 1}, u"t\\R\\R", 0, "no match"},
        {"the last line end", lines, {14 * 20'000 - 1}, u"t\\r\\n\\z", 0, "419997+3"},
        // A window cannot end inside a run of empty lines: it reaches past the run.
        {"a line start after a long run of empty lines", empty + u"x", {100'001}, u"^x", 0, "300000+1"},
        {"a line start after a long run cut at its end", empty + u"x", {299'999}, u"\\n^x", 5, "299999+2"},
        {"a long run of empty lines, searched from inside it", u"ab" + empty + u"ab", {150'000}, u"b$", 3,
         "300003+1"},
        {"empty lines of CR LF cut between CR and LF", crlf + u"x", {200'001}, u"\\R^x", 0, "299998+3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(inJoinedText(c.text, u(c.pattern), false, c.start), c.found);
        EXPECT_EQ(inPieces(InBlocks(c.text, c.cuts), u(c.pattern), false, c.start), c.found);
    }
}

// Where a text loaded whole was edited in one place, the windows are its storage but around the
// edit: what is copied is a small part of the text.
TEST(PieceRegex, CopiesOnlyAroundThePlacesWhereBlocksMeet) {
    const QString text =
        QStringLiteral("日本語の text と English words here.\n").repeated(100'000) + u"QZXJ-2024";
    PieceRegex::resetCopiedOnThisThread();
    EXPECT_EQ(inPieces(InBlocks(text, {1000, 1001}), u(u"QZXJ-\\d+"), false, 0),
              std::to_string(text.size() - 9) + "+9");
    const PieceRegex::Copied copied = PieceRegex::copiedOnThisThread();
    EXPECT_GT(copied.units, 0);
    EXPECT_LT(copied.units, text.size() / 10);
}

// Random texts of letters, line ends, pairs and lone surrogates, cut at random places, searched
// from random places with patterns that read across the cuts.
TEST(PieceRegex, FindsWhatTheJoinedTextGivesOnRandomTexts) {
    const char16_t* const units[] = {u"a", u"b",      u"\n",     u"\r", u"\r\n",
                                     u"😀", u"\xD83D", u"\u00E9", u" ",  u"\u00C9"};
    const char16_t* const patterns[] = {
        u"a+b",       u"(?<=a)b",  u"^b",          u"a$",        u"\\R",         u"\\bb",    u"b\\b",
        u"\u00E9+",   u".",        u"a\\Rb",       u"(?<=\\n)a", u"(?<!a)b",     u"[^a]+$",  u"\\x{1F600}",
        u"\\x{FFFD}", u"(?s)a.*b", u"a{3,}",       u"(a|b)\\1",  u"^$",          u"x*",      u"\\z",
        u"a(?=b)",    u"(?=\\n)",  u"\\N+",        u"^",         u"$",           u"\\Z",     u"b\\r?$",
        u"\\s+",      u"(?<=😀)a",  u"(?<=\\r)\\n", u"\\n\\n^",   u"(?<=a\\n)^b", u"a|\\R^a", u"[ab]{2,4}?b"};
    std::mt19937 random(20261217);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i)
            text += QString::fromUtf16(units[random() % std::size(units)]);
        std::vector<qsizetype> cuts;
        for (int i = int(random() % 4); i > 0 && !text.isEmpty(); --i)
            cuts.push_back(qsizetype(random() % text.size()));
        std::sort(cuts.begin(), cuts.end());
        const InBlocks blocks(text, cuts);
        for (const char16_t* pattern : patterns) {
            const qsizetype start = qsizetype(random() % (text.size() + 1));
            const bool caseless = random() % 2;
            SCOPED_TRACE("text " + text.toUtf8().toPercentEncoding().toStdString() + ", " +
                         std::to_string(cuts.size()) + " cuts, pattern " +
                         QString::fromUtf16(pattern).toStdString() + ", from " + std::to_string(start));
            ASSERT_EQ(inPieces(blocks, QString::fromUtf16(pattern), caseless, start),
                      inJoinedText(text, QString::fromUtf16(pattern), caseless, start));
        }
    }
}

} // namespace
