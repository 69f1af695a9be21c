// Where pieces of a long line end: at a line-break opportunity at or shortly before the place asked
// for, else at a grapheme boundary; a window of ASCII letters and digits decided from its units as
// the boundary finders decide it.
#include "editor/TextModel.h"
#include "editor/ui/PieceBreaks.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kLookBack = PieceBreaks::kLookBack;

// What the boundary finders alone give for `target` of `line`: the window of text before it asked
// for a line-break opportunity, then for a grapheme boundary.
qsizetype byFinders(const QString& line, qsizetype target) {
    if (target <= kLookBack) return target;
    const QString window = line.mid(target - kLookBack, kLookBack + 4);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, window);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    for (QTextBoundaryFinder* finder : {&breaks, &graphemes})
        for (qsizetype at = kLookBack; at > 0; --at) {
            finder->setPosition(at);
            if (finder->isAtBoundary()) return target - kLookBack + at;
        }
    // No boundary at all: a surrogate pair is not split.
    return window.at(kLookBack - 1).isHighSurrogate() ? target - 1 : target;
}

QString lineOf(const QStringList& words, qsizetype units, quint32 seed) {
    QRandomGenerator random(seed);
    QString line;
    while (line.size() < units)
        line += words[random.bounded(int(words.size()))];
    return line;
}

} // namespace

// Lines of words, numbers, digits without a blank, kana, marks and characters outside the basic
// plane, each asked at every place of its second half: the answer is the finders' own.
TEST(PieceBreaks, AnEndIsTheBreakTheFindersGive) {
    struct Case {
        const char* what;
        QString line;
    };
    const Case cases[] = {
        {"words", lineOf({QStringLiteral("word "), QStringLiteral("Abc "), QStringLiteral("x1 ")}, 1200, 1)},
        {"numbers", lineOf({QStringLiteral("12 "), QStringLiteral("3.5 "), QStringLiteral("a1 ")}, 1200, 2)},
        {"digits", lineOf({QStringLiteral("0123456789")}, 1200, 3)},
        {"letters and punctuation",
         lineOf({QStringLiteral("abc"), QStringLiteral("(d)"), QStringLiteral("e-f"), QStringLiteral("g, "),
                 QStringLiteral("  ")},
                1200, 4)},
        {"kana",
         lineOf({QStringLiteral(u"かな"), QStringLiteral(u"カナ、"), QStringLiteral(u"漢字。")}, 1200, 5)},
        {"marks", lineOf({QStringLiteral(u"e\u0301"), QStringLiteral(u"a\u0308\u0301"), QStringLiteral("b")},
                         1200, 6)},
        {"outside the basic plane",
         lineOf({QStringLiteral(u"\U0001F600"), QStringLiteral(u"\U00020000")}, 1200, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextModel model;
        model.setText(QStringLiteral("first line\n") + c.line);
        const PieceBreaks breaks(model);
        for (qsizetype target = 600; target < c.line.size() - 8; ++target) {
            const qsizetype at = breaks.at(1, target);
            ASSERT_EQ(at, byFinders(c.line, target)) << target;
            ASSERT_LE(at, target);
            ASSERT_GE(at, target - kLookBack);
        }
    }
}

// A piece ends where the line does when the rest fits, else near the size asked for; a jump starts
// at the line's start when it lands within the first piece.
TEST(PieceBreaks, PiecesAndJumpsEndAtBreaks) {
    const QString line = lineOf({QStringLiteral("word "), QStringLiteral("other ")}, 5 * kPieceUnits, 9);
    TextModel model;
    model.setText(line);
    const PieceBreaks breaks(model);
    const qsizetype length = line.size();
    struct Case {
        qsizetype start;
        qsizetype size;
        qsizetype end; // -1: at the break before start + size
    };
    const Case cases[] = {
        {0, kPieceUnits, -1},
        {length - kPieceUnits, kPieceUnits, length},
        {length - 100, kPieceUnits, length},
        {1000, 300, -1},
        {length - 300, 300, length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.size);
        const qsizetype end = breaks.next(0, c.start, length, c.size);
        EXPECT_EQ(end, c.end >= 0 ? c.end : breaks.at(0, c.start + c.size));
        EXPECT_GT(end, c.start);
        EXPECT_LE(end, c.start + c.size);
    }
    EXPECT_EQ(breaks.jumpStart(0, kPieceUnits, 0), 0);
    EXPECT_EQ(breaks.jumpStart(0, 3 * kPieceUnits, 2 * kPieceUnits), 0);
    EXPECT_EQ(breaks.jumpStart(0, 4 * kPieceUnits, kPieceUnits), breaks.at(0, 3 * kPieceUnits));
    EXPECT_EQ(line.at(breaks.at(0, 3 * kPieceUnits) - 1), u' ');
}

// Whether a row of a layout starts between words at a place, and whether the text from there on read
// alone breaks as it does after the text before it.
TEST(PieceBreaks, RowStartsBetweenWordsAndTextsThatBreakAlike) {
    struct Case {
        const char* text;
        qsizetype at;
        bool betweenWords;
        bool breaksAsAlone;
    };
    const Case cases[] = {
        {"abc def", 4, true, true},    // after a blank
        {"abc def", 2, false, true},   // inside a word of letters
        {"abc 123", 5, false, true},   // inside a number
        {"|gd_B9wvf", 1, true, true},  // after a bar
        {"|gd_B9wvf", 4, false, true}, // inside a word of letters and punctuation
        {"a ( b", 4, true, true},      // after a blank, though the rules keep `( b` together
        {"=.7:6Eo", 2, true, false},   // a number at the start breaks after its colon: `7:|6Eo`
        {"c/8%{9i", 2, true, false},   // alone `8%{9i` does not break before the brace
        {"x 77:6", 2, true, true},     // a number of two digits does not break either way
        {"7:6Eo", 0, true, true},      // the start of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(PieceBreaks::betweenWords(text, c.at), c.betweenWords);
        EXPECT_EQ(PieceBreaks::breaksAsAlone(text, c.at), c.breaksAsAlone);
    }
}
