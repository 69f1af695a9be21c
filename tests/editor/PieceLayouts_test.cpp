// The layouts of pieces: laid out as the view shows them (wrapped or in one row, tab stops of the
// whole line, the composition in place), and at most a few hundred kept, the least recently used
// going first, following the pieces when their indices change.
#include "LinePartsSupport.h"
#include "editor/ui/PieceLayouts.h"

#include <gtest/gtest.h>

#include <QTextCharFormat>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Key = PieceLayouts::Key;

// The keys the layouts hold, least recently used first: pushed out by as many new ones.
std::vector<Key> heldKeys(PieceLayouts& layouts) {
    std::vector<Key> held;
    for (int i = 0; i < PieceLayouts::kCapacity; ++i)
        layouts.added({1'000'000 + i, 0}, [&](const Key& key) { held.push_back(key); });
    return held;
}

std::vector<Key> lineKeys(qsizetype line, std::initializer_list<int> pieces) {
    std::vector<Key> keys;
    for (const int piece : pieces)
        keys.push_back({line, piece});
    return keys;
}

} // namespace

// A piece's layout gives its rows and width, wrapped or in one row; the composition is shown where
// it is; every layout made, here or for row starts, is counted.
TEST(PieceLayouts, APieceIsLaidOutAsTheViewShowsIt) {
    const QString text = QStringLiteral("word ").repeated(60);
    for (const double wrapWidth : {0.0, 200.0}) {
        SCOPED_TRACE(wrapWidth);
        tovtest::LineParts parts(text, tovtest::layoutAt(wrapWidth));
        LinePiece piece;
        piece.start = 5;
        piece.length = 100;
        const qint64 built = PieceLayouts::built();
        const std::unique_ptr<QTextLayout> layout = parts.layouts.build(0, piece, 0.0);
        EXPECT_EQ(PieceLayouts::built(), built + 1);
        EXPECT_EQ(layout->text(), text.mid(5, 100));
        EXPECT_EQ(piece.rows, layout->lineCount());
        EXPECT_FALSE(piece.hasTab);
        if (wrapWidth > 0) {
            EXPECT_EQ(size_t(piece.rows),
                      tovtest::rowStartsOfOneLayout(text.mid(5, 100), parts.config).size());
            EXPECT_EQ(PieceLayouts::rowStarts(text.mid(5, 100), parts.config),
                      tovtest::rowStartsOfOneLayout(text.mid(5, 100), parts.config));
            EXPECT_EQ(PieceLayouts::built(), built + 2);
        } else {
            EXPECT_EQ(piece.rows, 1);
            EXPECT_DOUBLE_EQ(piece.width, layout->lineAt(0).naturalTextWidth());
        }
        parts.composition = {0, 15, QStringLiteral("xyz"), {}};
        const std::unique_ptr<QTextLayout> composed = parts.layouts.build(0, piece, 0.0);
        EXPECT_EQ(composed->preeditAreaPosition(), 10);
        EXPECT_EQ(composed->preeditAreaText(), QStringLiteral("xyz"));
    }
}

// Without wrapping a piece that does not start on a tab stop gets the stops of the whole line.
TEST(PieceLayouts, TabStopsAreThoseOfTheLine) {
    LayoutConfig config;
    config.tabDistance = 28.0;
    config.charWidth = 8.0;
    struct Case {
        double x;
        double shift; // 0: the default stops
    };
    const Case cases[] = {{0.0, 0.0}, {56.0, 0.0}, {56.0005, 0.0}, {10.0, 10.0}, {70.0, 14.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const ShiftedTabs tabs = PieceLayouts::shiftedTabs(config, c.x, 10);
        EXPECT_NEAR(tabs.shift, c.shift, 1e-9);
        EXPECT_EQ(tabs.reach, c.shift > 0 ? 10 * (8.0 * 4 + 28.0) : 0.0);
    }
    tovtest::LineParts parts(QStringLiteral("a\tb\tc"), tovtest::layoutAt(0.0));
    LinePiece piece;
    piece.length = 5;
    const std::unique_ptr<QTextLayout> layout = parts.layouts.build(0, piece, 10.0);
    EXPECT_TRUE(piece.hasTab);
    EXPECT_FALSE(layout->textOption().tabs().isEmpty());
}

// The controls of a piece (a tab aside) are laid out in the view's font alone, in runs with the
// printable ASCII around them, past a composition shown before them. A letter before a character
// that may join it stays with that character; DEL and the C1 controls are left to Qt's fallback like
// any other character.
TEST(PieceLayouts, ControlsAreLaidOutInTheViewsFontAlone) {
    using namespace std::literals;
    struct Case {
        std::u16string_view text;
        qsizetype preeditAt, preeditLength;
        std::vector<std::pair<int, int>> ranges; // start and length
    };
    const Case cases[] = {
        {u"plain text\ttab"sv, -1, 0, {}},
        {u"a\u0000\u0000b\u001Fc d"sv, -1, 0, {{0, 8}}},
        {u"\u0001\t\u0002"sv, -1, 0, {{0, 1}, {2, 1}}},
        {u"a\u0000\u0000b"sv, 2, 3, {{0, 2}, {5, 2}}},
        {u"\u0000\u0000"sv, 0, 2, {{2, 2}}},
        {u"\u6F22\u0000a\u0301 \u00E9\u0000x\uFE0F"sv, -1, 0, {{1, 1}, {6, 1}}},
        {u"\u007F\u0080\u009F x"sv, -1, 0, {}},
    };
    const QFont font = tovtest::layoutAt(0.0).font;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        SCOPED_TRACE(testing::Message() << c.preeditAt << " " << text.toUtf8().toHex().constData());
        std::vector<std::pair<int, int>> ranges;
        for (const QTextLayout::FormatRange& range :
             PieceLayouts::controlFormats(text, font, c.preeditAt, c.preeditLength)) {
            ranges.emplace_back(range.start, range.length);
            EXPECT_EQ(range.format.fontStyleStrategy(), QFont::NoFontMerging);
        }
        EXPECT_EQ(ranges, c.ranges);
    }
    // Which letters join the runs is the font's own: a font without Latin letters (Droid Sans Fallback)
    // leaves them out, the view's font after it takes them in again.
    QFont noLatin(QStringLiteral("Droid Sans Fallback"));
    noLatin.setStyleStrategy(QFont::NoFontMerging);
    const QString letters = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const auto& [face, ranges] : {std::pair{font, std::vector<std::pair<int, int>>{{0, 3}}},
                                       std::pair{noLatin, std::vector<std::pair<int, int>>{{1, 1}}},
                                       std::pair{font, std::vector<std::pair<int, int>>{{0, 3}}}}) {
        SCOPED_TRACE(face.family().toStdString());
        std::vector<std::pair<int, int>> found;
        for (const QTextLayout::FormatRange& range : PieceLayouts::controlFormats(letters, face))
            found.emplace_back(range.start, range.length);
        EXPECT_EQ(found, ranges);
    }
    // A piece's layout, wrapped and not, and the row starts of a text have them, with the
    // composition's own formats.
    const QString text = QStringLiteral("ab") + QString(3, QChar(0)) + QStringLiteral("cd");
    for (const double wrapWidth : {0.0, 1.0}) {
        tovtest::LineParts parts(text, tovtest::layoutAt(wrapWidth));
        LinePiece piece;
        piece.length = text.size();
        EXPECT_EQ(parts.layouts.build(0, piece, 0.0)->formats().size(), 1);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        parts.composition = {0, 1, QStringLiteral("xyz"), {{0, 3, underlined}}};
        const std::unique_ptr<QTextLayout> composed = parts.layouts.build(0, piece, 0.0);
        ASSERT_EQ(composed->formats().size(), 2);
        EXPECT_EQ(composed->formats().at(1).start, 4); // "b" and what follows, past "xyz"
        if (wrapWidth > 0) {
            EXPECT_EQ(piece.rows, 10); // each unit a row of its own, the composition's too
        }
    }
}

// The least recently used layout goes first; pieces that go or move, and lines that go or move, are
// followed.
TEST(PieceLayouts, TheLeastRecentlyUsedGoFirst) {
    struct Case {
        const char* what;
        std::function<void(PieceLayouts&)> change;
        std::vector<Key> held;
    };
    const Case cases[] = {
        {"as added", [](PieceLayouts&) {}, lineKeys(5, {0, 1, 2, 3, 4, 5})},
        {"one used again",
         [](PieceLayouts& l) {
             l.touch({5, 1});
         },
         lineKeys(5, {0, 2, 3, 4, 5, 1})},
        {"one forgotten",
         [](PieceLayouts& l) {
             l.forget({5, 3});
         },
         lineKeys(5, {0, 1, 2, 4, 5})},
        {"the line from a piece on", [](PieceLayouts& l) { l.forgetLine(5, 2); }, lineKeys(5, {0, 1})},
        {"pieces replaced by more", [](PieceLayouts& l) { l.renumber(5, 2, 4, 3); },
         lineKeys(5, {0, 1, 7, 8})},
        {"the first pieces joined to others", [](PieceLayouts& l) { l.renumber(5, 0, 2, -1); },
         lineKeys(5, {1, 2, 3, 4})},
        {"lines before replaced", [](PieceLayouts& l) { l.linesReplaced(1, 2, 3); },
         lineKeys(8, {0, 1, 2, 3, 4, 5})},
        {"the line replaced", [](PieceLayouts& l) { l.linesReplaced(5, 5, -1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tovtest::LineParts parts(QStringLiteral("text"), tovtest::layoutAt(0.0));
        PieceLayouts& layouts = parts.layouts;
        for (int piece = 0; piece < 6; ++piece)
            layouts.added({5, piece}, [](const Key&) { FAIL() << "nothing goes yet"; });
        c.change(layouts);
        std::vector<Key> held = heldKeys(layouts);
        EXPECT_EQ(held.size(), c.held.size());
        for (size_t i = 0; i < std::min(held.size(), c.held.size()); ++i) {
            EXPECT_EQ(held[i].line, c.held[i].line) << i;
            EXPECT_EQ(held[i].piece, c.held[i].piece) << i;
        }
    }
}
