// The text view's laid-out lines: wrapped, the pieces of a long line give the rows one layout of the
// whole line gives.
#include "LayoutCacheSupport.h"
#include "LinePartsSupport.h"
#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"

#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

LayoutConfig wrappedAt(double width) {
    LayoutConfig config;
    config.font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0);
    config.wrapWidth = width;
    return config;
}

// Where each row of line 0 starts, over all its pieces.
std::vector<qsizetype> rowsOfPieces(TextLayoutCache& cache) {
    std::vector<qsizetype> starts;
    const int pieces = cache.pieceCount(0);
    for (int i = 0; i < pieces; ++i) {
        const qsizetype pieceStart = cache.piece(0, i).start;
        QTextLayout* layout = cache.layout(0, i);
        for (int row = 0; row < layout->lineCount(); ++row)
            starts.push_back(pieceStart + layout->lineAt(row).textStart());
    }
    return starts;
}

// A long line and one more in a model, and a cache wrapping them at 300 pixels with idle measuring.
struct LongLineCache {
    TextModel model;
    TextLayoutCache cache{model};
    LayoutConfig config;
    explicit LongLineCache(const QString& line, LayoutConfig wrapped = wrappedAt(300.0)) : config(wrapped) {
        model.setText(line + QStringLiteral("\nnext"));
        tovtest::passChangesOn(model, cache);
        config.measureAll = true;
        cache.setConfig(config);
    }
    // Idle measuring to its end: then the rows of the long line are those of one layout of it.
    void expectMeasuredAsOneLayout() {
        while (cache.measureSome(5)) {
        }
        EXPECT_FALSE(cache.hasUnfinishedLines());
        const std::vector<qsizetype> whole = tovtest::rowStartsOfOneLayout(model.lineText(0), config);
        EXPECT_EQ(size_t(cache.rowIndex().rows(0)), whole.size());
        EXPECT_EQ(rowsOfPieces(cache), whole);
    }
};

// An edit of the first line, placed at a share of its length as it is when the edit is made.
struct Edit {
    double where; // of the line's length
    qsizetype removed;
    const char* inserted;
    // Makes the edit in `model`; gives where it was made.
    qsizetype applyTo(TextModel& model) const {
        const qsizetype at = qsizetype(where * double(model.lineText(0).size()));
        model.replace(at, removed, QString::fromLatin1(inserted));
        return at;
    }
};

// The Japanese view font at 16 pixels, as the view has it (without kerning), wrapped at 121 pixels:
// about a dozen letters a row, so that a run of punctuation and letters without a break opportunity
// is often wider than a row.
LayoutConfig japaneseAt121() {
    LayoutConfig config;
    config.font =
        NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 16.0));
    config.tabDistance = 8.0;
    config.wrapWidth = 121.0;
    return config;
}

// Random printable ASCII: letters, digits, punctuation and blanks.
QString printableAscii(qsizetype units, quint32 seed) {
    QRandomGenerator random(seed);
    QString text;
    text.reserve(units);
    while (text.size() < units)
        text += QChar(char16_t(u' ' + random.bounded(95)));
    return text;
}

// Where two lists of row starts first differ (the shorter one's size where one begins the other).
size_t firstDifference(const std::vector<qsizetype>& a, const std::vector<qsizetype>& b) {
    return size_t(
        std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(std::min(a.size(), b.size())), b.begin()).first -
        a.begin());
}

} // namespace

// A line several pieces long, of letters without a break opportunity (a multiple of the piece
// size, then one more letter typed at its end) and of words: its rows are those of the whole line,
// so no row is cut short where one piece ends, and the letter typed last shares the last row.
TEST(TextLayoutCache, WrappedPiecesOfALongLineJoinWithoutABreak) {
    const QString letters = QString(3 * TextLayoutCache::kPiece, u'a');
    QString words;
    while (words.size() < 3 * TextLayoutCache::kPiece)
        words += QStringLiteral("word%1 ").arg(words.size() % 97);
    for (const QString& line : {letters, words}) {
        for (const double width : {300.0, 517.0}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(line.left(8)).arg(width).toStdString());
            TextModel model;
            model.setText(line + QStringLiteral("\nnext"));
            TextLayoutCache cache(model);
            tovtest::passChangesOn(model, cache);
            const LayoutConfig config = wrappedAt(width);
            cache.setConfig(config);
            ASSERT_GT(cache.pieceCount(0), 2);
            EXPECT_EQ(rowsOfPieces(cache), tovtest::rowStartsOfOneLayout(line, config));

            // Typing at the end of the line lays out its last pieces again.
            model.replace(line.size(), 0, QStringLiteral("Z"));
            EXPECT_EQ(rowsOfPieces(cache), tovtest::rowStartsOfOneLayout(line + QStringLiteral("Z"), config));
            // And in its middle.
            model.replace(TextLayoutCache::kPiece + 5, 0, QStringLiteral("Q"));
            EXPECT_EQ(rowsOfPieces(cache), tovtest::rowStartsOfOneLayout(model.lineText(0), config));
            int rows = 0;
            for (int i = 0; i < cache.pieceCount(0); ++i)
                rows += cache.pieceRows(0, i);
            EXPECT_EQ(size_t(rows), tovtest::rowStartsOfOneLayout(model.lineText(0), config).size());
        }
    }
}

// A long line is split only as far as it is shown, also again after an edit near its start (in
// digits, whose rows never meet those of before the edit, and in one letter repeated); idle
// measuring then splits the rest, after which its rows are those of one layout of the whole line.
TEST(TextLayoutCache, AnEditInALongLineSplitsOnlyWhatIsShownUntilIdleMeasuring) {
    constexpr int kPieces = 32;
    const QString digits = tovtest::digitsOf(kPieces * TextLayoutCache::kPiece, 7);
    const QString letters = QString(kPieces * TextLayoutCache::kPiece, u'a');
    for (const QString& line : {digits, letters}) {
        SCOPED_TRACE(line.left(8).toStdString());
        LongLineCache setUp(line);
        TextModel& model = setUp.model;
        TextLayoutCache& cache = setUp.cache;
        // What a window shows of the line: its first rows, and the caret's piece.
        const auto show = [&](qsizetype caret) {
            LayoutRow ref{0, cache.pieceAt(0, caret), 0};
            for (int row = 0; row < 40; ++row) {
                cache.layout(ref.line, ref.piece);
                if (!cache.nextRow(ref)) break;
            }
        };
        show(0);
        EXPECT_LE(cache.piecesSplit(), 3);
        EXPECT_LE(cache.unitsSplit(), 3 * TextLayoutCache::kPiece);

        // Typing near the start, then somewhere not split yet, then near the start again.
        for (const qsizetype at : {qsizetype(10), qsizetype(20) * TextLayoutCache::kPiece, qsizetype(12)}) {
            const qsizetype splitBefore = cache.unitsSplit();
            model.replace(at, 0, QStringLiteral("7"));
            show(at);
            if (at < TextLayoutCache::kPiece) {
                EXPECT_LE(cache.unitsSplit() - splitBefore, 2 * TextLayoutCache::kPiece);
            }
            EXPECT_TRUE(cache.hasUnfinishedLines());
        }
        EXPECT_LT(cache.unitsSplit(), model.lineText(0).size());
        setUp.expectMeasuredAsOneLayout();
    }
}

// Jumps far into a long line not split yet (from the next line up into it, to its end, to its start
// again, to its middle), each followed by the rows a view shows above and below, split only around
// what is shown, in digits (whose rows from another start never meet those of the whole line) and in
// words; after keys typed there and before it, idle measuring splits the rest, after which its rows
// are those of one layout of the whole line.
TEST(TextLayoutCache, AJumpIntoALongLineSplitsOnlyWhatIsShown) {
    constexpr int kPieces = 40;
    const QString digits = tovtest::digitsOf(kPieces * TextLayoutCache::kPiece, 11);
    QString words;
    QRandomGenerator random(11);
    while (words.size() < kPieces * TextLayoutCache::kPiece)
        words += QStringLiteral("word%1 ").arg(random.bounded(1000));
    for (const QString& line : {digits, words}) {
        SCOPED_TRACE(line.left(8).toStdString());
        LongLineCache setUp(line);
        TextModel& model = setUp.model;
        TextLayoutCache& cache = setUp.cache;
        const qsizetype length = line.size();
        struct Jump {
            const char* what;
            std::function<LayoutRow()> to;
        };
        const Jump jumps[] = {
            {"up from the next line",
             [&] {
                 LayoutRow ref{1, 0, 0};
                 EXPECT_TRUE(cache.previousRow(ref));
                 return ref;
             }},
            {"to the end",
             [&] {
                 return LayoutRow{0, cache.pieceAt(0, length), 0};
             }},
            {"to the start",
             [&] {
                 return LayoutRow{0, cache.pieceAt(0, 0), 0};
             }},
            {"to the middle",
             [&] {
                 return LayoutRow{0, cache.pieceAt(0, length / 2), 0};
             }},
        };
        for (const Jump& jump : jumps) {
            SCOPED_TRACE(jump.what);
            const qsizetype splitBefore = cache.unitsSplit();
            LayoutRow ref = jump.to();
            EXPECT_EQ(ref.line, 0);
            // A view of 40 rows scrolled up from there by 40 rows, then down by 80.
            for (int row = 0; row < 40 && cache.previousRow(ref); ++row)
                cache.layout(ref.line, ref.piece);
            for (int row = 0; row < 80 && cache.nextRow(ref); ++row)
                cache.layout(ref.line, ref.piece);
            EXPECT_LE(cache.unitsSplit() - splitBefore, 8 * TextLayoutCache::kPiece);
            EXPECT_TRUE(cache.hasUnfinishedLines());
        }
        EXPECT_LT(cache.unitsSplit(), length);
        // Typed into the part the last jump split, then before it.
        model.replace(length / 2, 0, QStringLiteral("7"));
        cache.layout(0, cache.pieceAt(0, length / 2));
        model.replace(100, 0, QStringLiteral("8"));
        cache.layout(0, cache.pieceAt(0, 100));
        setUp.expectMeasuredAsOneLayout();
    }
}

// Without wrapping each piece stands where the widths of those before it end, as their layouts
// measure them; the pieces before the one shown are measured without being laid out, and found by
// their x.
TEST(TextLayoutCache, UnwrappedPiecesStandWhereTheWidthsBeforeThemEnd) {
    constexpr int kPieces = 40;
    QString line = tovtest::digitsOf(kPieces * TextLayoutCache::kPiece / 2, 5);
    QRandomGenerator random(5);
    const QString words[] = {QStringLiteral("word%1 "), QStringLiteral("(x%1) "),
                             QStringLiteral("a-b%1 "),  QStringLiteral("x.y%1"),
                             QStringLiteral("%1  "),    QStringLiteral(u"cafe\u0301%1 "),
                             QStringLiteral("t%1\t")};
    while (line.size() < kPieces * TextLayoutCache::kPiece)
        line += words[random.bounded(7)].arg(random.bounded(1000));
    TextModel model;
    model.setText(line);
    TextLayoutCache cache(model);
    LayoutConfig config;
    config.font = NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
    cache.setConfig(config);
    const qint64 built = TextLayoutCache::layoutsBuilt();
    const int last = cache.pieceAt(0, line.size());
    ASSERT_GE(last, kPieces - 1);
    const double lastX = cache.pieceX(0, last);
    // None is laid out, not even those with tabs whose stops do not fall where their own would.
    EXPECT_LE(TextLayoutCache::layoutsBuilt() - built, 1);
    EXPECT_GE(cache.widestLine(), lastX);
    // Each piece ends where a row could: at a line-break opportunity, else (among the digits, where
    // there is none near) at a grapheme boundary.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (int i = 0; i < last; ++i) {
        const qsizetype end = cache.piece(0, i).end();
        breaks.setPosition(end);
        const qsizetype before = breaks.isAtBoundary() ? end : breaks.toPreviousBoundary();
        graphemes.setPosition(end);
        EXPECT_TRUE(before == end || (end - before > 200 && graphemes.isAtBoundary())) << i << " " << end;
    }
    std::vector<double> xs;
    for (int i = 0; i <= last; ++i)
        xs.push_back(cache.pieceX(0, i));
    for (int i = 0; i <= last; ++i) {
        SCOPED_TRACE(i);
        const double width = cache.layout(0, i)->lineAt(0).naturalTextWidth();
        const double x = xs[size_t(i)];
        EXPECT_EQ(x + width, i < last ? xs[size_t(i) + 1] : x + width);
        EXPECT_EQ(cache.pieceX(0, i), x);
        EXPECT_EQ(cache.pieceAtX(0, x), i);
        EXPECT_EQ(cache.pieceAtX(0, x + 0.5), i);
        EXPECT_EQ(cache.pieceAtX(0, x - 0.5), std::max(i - 1, 0));
    }
    // A composition in a piece widens it: the pieces after it move by as much, those with tabs
    // measured again at their new place (where the line's stops fall elsewhere in them).
    const qint64 beforeComposing = TextLayoutCache::layoutsBuilt();
    cache.setPreedit(0, cache.piece(0, 5).start + 10, QStringLiteral("xyz"), {});
    std::vector<double> moved;
    for (int i = 0; i <= last; ++i)
        moved.push_back(cache.pieceX(0, i));
    EXPECT_LE(TextLayoutCache::layoutsBuilt() - beforeComposing, 1);
    EXPECT_EQ(moved[5], xs[5]);
    EXPECT_GT(moved[6], xs[6]);
    for (int i = 5; i < last; ++i)
        EXPECT_EQ(moved[size_t(i)] + cache.layout(0, i)->lineAt(0).naturalTextWidth(), moved[size_t(i) + 1])
            << i;
}

// Edits of every kind in a text of some thousand lines (more than one block of the row index): the
// rows of every line are afterwards those of a cache made afresh for the new text, estimated while
// nothing is measured, and exact once idle measuring has ended.
TEST(TextLayoutCache, RowsAfterAnEditAreThoseOfTheNewText) {
    const auto lines = [](int count, int seed) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("word ").repeated((i * seed) % 41) + QStringLiteral("\n");
        return text;
    };
    const QString text = lines(3000, 7);
    struct Case {
        const char* what;
        qsizetype line;    // where the edit starts
        qsizetype removed; // lines it removes
        QString inserted;
    };
    const Case cases[] = {
        {"a word at the start", 0, 0, QStringLiteral("word word ")},
        {"lines added at the start", 0, 0, lines(1500, 3)},
        {"lines removed at the start", 0, 1200, {}},
        {"lines added in the middle", 1500, 0, lines(700, 5)},
        {"lines removed in the middle", 900, 1300, {}},
        {"lines replaced in the middle by fewer", 1000, 1100, lines(20, 11)},
        {"lines added at the end", 3000, 0, lines(2100, 13)},
        {"lines removed at the end", 1800, 1200, {}},
        {"the whole text by more lines", 0, 3000, lines(4000, 17)},
        {"the whole text by as many lines", 0, 3000, lines(3000, 19)},
        {"the whole text by one line", 0, 3000, QStringLiteral("word word")},
    };
    for (const bool measure : {false, true}) {
        LayoutConfig config = wrappedAt(200.0);
        config.measureAll = measure;
        const auto rowsOf = [&](TextLayoutCache& cache) {
            while (measure && cache.measureSome(50)) {
            }
            std::vector<int> rows;
            for (qsizetype line = 0; line < cache.rowIndex().lineCount(); ++line)
                rows.push_back(cache.rowIndex().rows(line));
            return rows;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (measure ? ", measured" : ", estimated"));
            TextModel model;
            model.setText(text);
            TextLayoutCache cache(model);
            tovtest::passChangesOn(model, cache);
            cache.setConfig(config);
            rowsOf(cache);
            const qsizetype start = model.lineStart(c.line);
            const qsizetype end = c.line + c.removed >= model.lineCount()
                                      ? model.length()
                                      : model.lineStart(c.line + c.removed);
            model.replace(start, end - start, c.inserted);

            TextModel fresh;
            fresh.setText(model.text());
            TextLayoutCache afresh(fresh);
            afresh.setConfig(config);
            EXPECT_EQ(rowsOf(cache), rowsOf(afresh));
            EXPECT_EQ(cache.rowIndex().totalRows(), afresh.rowIndex().totalRows());
        }
    }
}

// Without wrapping, an edit in a long line leaves the widths of the pieces after it as they were:
// a jump to the line's end afterwards measures only the pieces the edit touched, and every piece
// still stands where the widths before it end (digits all have one advance, so x follows the offset).
TEST(TextLayoutCache, AnUnwrappedEditKeepsTheWidthsAfterIt) {
    constexpr int kPieces = 120;
    const QString digits = tovtest::digitsOf(kPieces * TextLayoutCache::kPiece, 11);
    struct Case {
        const char* what;
        std::vector<Edit> edits;
    };
    const Case cases[] = {
        {"a key at the start", {{0.0, 0, "7"}}},
        {"keys at the start", {{0.0, 0, "7"}, {0.0, 0, "8"}, {0.0, 0, "9"}}},
        {"a key in the middle", {{0.5, 0, "7"}}},
        {"a deletion in the middle", {{0.5, 3, ""}}},
        {"a piece replaced near the end", {{0.9, TextLayoutCache::kPiece, "12345"}}},
        {"here and there", {{0.5, 0, "7"}, {0.1, 0, "12"}, {0.7, 1, ""}, {0.1, 0, "3"}, {0.0, 2, "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextModel model;
        model.setText(digits + QStringLiteral("\nnext"));
        TextLayoutCache cache(model);
        tovtest::passChangesOn(model, cache);
        LayoutConfig config;
        config.font =
            NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        cache.setConfig(config);
        const auto toTheEnd = [&] {
            const int last = cache.pieceAt(0, model.lineText(0).size());
            return std::pair{last, cache.pieceX(0, last)};
        };
        const auto [firstLast, firstX] = toTheEnd();
        ASSERT_GE(firstLast, kPieces - 1);
        const double advance = firstX / double(cache.piece(0, firstLast).start);
        for (const Edit& edit : c.edits) {
            const qsizetype at = edit.applyTo(model);
            const qsizetype measured = cache.widthsMeasured();
            const auto [last, lastX] = toTheEnd();
            EXPECT_LE(cache.widthsMeasured() - measured, 12) << at; // of 120
            EXPECT_NEAR(lastX, double(cache.piece(0, last).start) * advance, 0.01) << at;
        }
        const qsizetype length = model.lineText(0).size();
        for (int i = 0, last = cache.pieceAt(0, length); i <= last; ++i) {
            SCOPED_TRACE(i);
            const TextLayoutCache::Piece& piece = cache.piece(0, i);
            EXPECT_EQ(piece.start, i == 0 ? 0 : cache.piece(0, i - 1).end());
            EXPECT_NEAR(cache.pieceX(0, i), double(piece.start) * advance, 0.01);
            EXPECT_EQ(cache.pieceAtX(0, double(piece.start) * advance + 0.5), i);
        }
        EXPECT_EQ(cache.piece(0, cache.pieceAt(0, length)).end(), length);
    }
}

// Wrapped, in a line whose rows hold the same number of units wherever they start (digits, one
// letter repeated: no break opportunity, one advance), an edit moves the text after it through rows
// that start where they did: idle measuring afterwards splits only around the edit and counts the
// last piece again, instead of the rest of the line, and the view is told that the rows after the
// edit show other text. Where the rows after the edit do not start where they did (a wider letter)
// the rest is split again. Either way the rows are then those of one layout of the line.
TEST(TextLayoutCache, AnEditInARunOfOneAdvanceKeepsTheRowStartsAfterIt) {
    const QString digits = tovtest::digitsOf(30 * TextLayoutCache::kPiece, 13);
    const QString letters(30 * TextLayoutCache::kPiece, u'a');
    struct Case {
        const char* what;
        const QString& line;
        std::vector<Edit> edits;
        // Whether the rows after the edits are taken as they were, split again, or either (where
        // the font's advances decide whether the rows meet those of before again).
        enum { Kept, SplitAgain, Either } after;
    };
    const Case cases[] = {
        {"a digit at the start", digits, {{0.0, 0, "7"}}, Case::Kept},
        {"digits at the start", digits, {{0.0, 0, "7"}, {0.0, 0, "8"}, {0.0, 0, "99"}}, Case::Kept},
        {"a digit deleted at the start", digits, {{0.0, 1, ""}}, Case::Kept},
        {"a digit in the middle", digits, {{0.5, 0, "7"}}, Case::Kept},
        {"digits replaced near the end", digits, {{0.9, 3, "12345"}}, Case::Kept},
        {"here and there", digits, {{0.5, 0, "7"}, {0.1, 0, "12"}, {0.7, 1, ""}, {0.0, 2, "4"}}, Case::Kept},
        {"a letter in a run of it", letters, {{0.0, 0, "a"}, {0.3, 2, ""}}, Case::Kept},
        {"a blank at the start", digits, {{0.0, 0, " "}}, Case::Either},
        {"a wider letter at the start", digits, {{0.0, 0, "W"}}, Case::SplitAgain},
        {"another letter at the start", letters, {{0.0, 0, "m"}}, Case::Either},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As the view has it: kerning would make an advance depend on the neighbours.
        LayoutConfig config = wrappedAt(300.0);
        config.font = NSFont::withoutKerningAndLigatures(config.font);
        LongLineCache cached(c.line, config);
        while (cached.cache.measureSome(50)) {
        }
        const qsizetype split = cached.cache.unitsSplit();
        const qsizetype counted = cached.cache.countedPieces();
        for (const Edit& edit : c.edits) {
            const qsizetype at = edit.applyTo(cached.model);
            // What the view does after an edit: it shows the edit and asks from where it shows what
            // it showed (nowhere, as the text moved through every row after it).
            cached.cache.rowNear(0, at);
            EXPECT_EQ(cached.cache.unchangedFrom(0, at), -1) << at;
            while (cached.cache.measureSome(50)) {
            }
        }
        const qsizetype length = cached.model.lineText(0).size();
        const qsizetype splitAgain = cached.cache.unitsSplit() - split;
        const qsizetype countedAgain = cached.cache.countedPieces() - counted;
        const auto edits = qsizetype(c.edits.size());
        if (c.after == Case::Kept) {
            EXPECT_LE(splitAgain, edits * 2 * TextLayoutCache::kPiece) << "of " << length;
            EXPECT_LE(countedAgain, edits * 4);
        } else if (c.after == Case::SplitAgain) {
            EXPECT_GT(splitAgain, length / 2);
        }
        cached.expectMeasuredAsOneLayout();
    }
}

// Printable ASCII measured to its end, edited near its start (the pieces around the edit then split
// small) and measured again: its rows are those of one layout of the line. A piece whose last row
// starts inside a word wider than a row (rows of only part of it) does not end there, as the part
// before would then fit beside the text of the row before, nor where the next piece would break its
// first units otherwise than the line (a number at the start of a text breaks after its colon).
TEST(TextLayoutCache, PiecesOfPrintableAsciiJoinAsOneLayout) {
    struct Case {
        const char* what;
        quint32 seed;
        Edit edit;
    };
    // 4,200 units and a digit typed at the start: a piece ended at the start of its last row, 1252,
    // inside `gd_B9wvfFpo>V/` (break opportunities at 1240 and 1254); alone, its text up to there
    // gave the row of `|` at 1239 the word's first part too.
    const Case cut{"a word cut short where a piece ends", 2768, {0.0, 0, "0"}};
    {
        SCOPED_TRACE(cut.what);
        LongLineCache cached(printableAscii(4200, cut.seed), japaneseAt121());
        while (cached.cache.measureSome(50)) {
        }
        cached.cache.rowNear(0, cut.edit.applyTo(cached.model));
        cached.expectMeasuredAsOneLayout();
    }
    // Rounds of random text, an edit at a few places. The line ends up no longer than a piece: one
    // QTextLayout of more than that counts the overhang of a row's last glyph otherwise (and the
    // view never makes one).
    const Edit edits[] = {{0.0, 110, "0"}, {0.25, 110, "0"}, {0.6, 110, ""}};
    int differences = 0;
    for (quint32 seed = 1; seed <= 100; ++seed)
        for (const Edit& edit : edits) {
            LongLineCache cached(printableAscii(4200, seed), japaneseAt121());
            while (cached.cache.measureSome(50)) {
            }
            cached.cache.rowNear(0, edit.applyTo(cached.model));
            ASSERT_LE(cached.model.lineText(0).size(), TextLayoutCache::kPiece);
            while (cached.cache.measureSome(50)) {
            }
            const std::vector<qsizetype> whole =
                tovtest::rowStartsOfOneLayout(cached.model.lineText(0), cached.config);
            const std::vector<qsizetype> pieces = rowsOfPieces(cached.cache);
            if (pieces == whole && size_t(cached.cache.rowIndex().rows(0)) == whole.size()) continue;
            ++differences;
            const size_t row = firstDifference(pieces, whole);
            ADD_FAILURE() << "seed " << seed << ", edit at " << edit.where << ": " << pieces.size()
                          << " rows against " << whole.size() << ", first different row " << row << " at "
                          << (row < pieces.size() ? pieces[row] : -1) << " against "
                          << (row < whole.size() ? whole[row] : -1);
        }
    EXPECT_EQ(differences, 0);
}
