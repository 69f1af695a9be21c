// Counting wrapped rows without laying out: every count the measurer gives must be the one
// QTextLayout makes for the same paragraph, font, tab stops and width.
#include "LayoutCacheSupport.h"
#include "LinePartsSupport.h"
#include "editor/TextModel.h"
#include "editor/ui/RowMeasurer.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

namespace {

// The text a Japanese user writes: kana, kanji, full-width and half-width letters and punctuation,
// English, numbers, blanks, compatibility ideographs and combining marks.
const char16_t* const kUsual[] = {
    u"これは日本語の文章です。",
    u"カタカナとひらがな",
    u"漢字仮名交じり文",
    u"ＡＢＣ１２３",
    u"\u3000全角空白",
    u"テスト Test",
    u"東京 Tokyo",
    u"の text と",
    u"\uF900\uFA10互換漢字",
    u"e\u0301\u0301 cafe\u0301",
    u"が\u3099",
    u"English words here. ",
    u"数字 2024 年",
    u"（括弧） 「鉤括弧」",
    u"   ",
    u"ｶﾀｶﾅ",
    u"Lorem ipsum dolor sit amet, ",
    u"、。！？",
    u"「」『』【】",
    u"ー",
    u"ゃゅょっ",
    u"3.14159",
    u"$100",
    u"50%",
    u"i.e.",
    u"\"quoted\"",
    u"(paren)",
    u"а б в",
    u"αβγ",
};

// The awkward cases between: tabs, no-break spaces, words longer than any row, surrogate pairs,
// emoji, variation sequences, half-width sound marks, dashes, invisible characters.
const char16_t* const kAwkward[] = {
    u"\t",
    u"a\tb",
    u"\t\t",
    u"\u00A0",
    u"x\u00A0y",
    u"supercalifragilisticexpialidocious",
    u"https://example.com/a/very/long/path?query=1&more=2",
    u"\U00020BB7野家",
    u"😀",
    u"\u845B\U000E0100",
    u"ｱｲｳｴｵ｡｢ｶﾞ｣",
    u"——",
    u"...",
    u"'single'",
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ",
    u"\u200B",
    u"\u00AD",
    u"  \t  ",
    u"fi fl ffi",
    u"W",
    u".",
    u"-",
    u"—",
    u"/",
    u"\u00B6",
    u"\u2192",
    u"\u00B7",
    u"\u21E5",
    u"\u2423",
    u"\u202F",
    u"\u2007",
};

// Lines of up to 24 pieces drawn from the tables, the same for the same seed.
QStringList corpus(int lines, quint32 seed, bool awkward) {
    QStringList out;
    quint32 state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    constexpr quint32 usual = sizeof(kUsual) / sizeof(kUsual[0]);
    constexpr quint32 odd = sizeof(kAwkward) / sizeof(kAwkward[0]);
    for (int l = 0; l < lines; ++l) {
        QString line;
        const quint32 n = next() % 25;
        for (quint32 i = 0; i < n; ++i) {
            const quint32 pick = next() % (awkward ? usual + odd : usual);
            line += QString::fromUtf16(pick < usual ? kUsual[pick] : kAwkward[pick - usual]);
        }
        out.append(line);
    }
    return out;
}

struct Outcome {
    int lines = 0;
    int declined = 0;
};

Outcome compare(const QFont& font, double tab, const QStringList& lines, const QList<double>& widths) {
    RowMeasurer measurer(font, tab);
    Outcome outcome;
    for (double width : widths)
        for (const QString& line : lines) {
            std::vector<qsizetype> starts;
            const int rows = measurer.rows(line, width, &starts);
            ++outcome.lines;
            if (rows < 0) {
                ++outcome.declined;
                continue;
            }
            LayoutConfig config;
            config.font = font;
            config.tabDistance = tab;
            config.wrapWidth = width;
            const std::vector<qsizetype> expected = tovtest::rowStartsOfOneLayout(line, config);
            if (rows != int(expected.size()) || starts != expected) {
                auto list = [](const std::vector<qsizetype>& v) {
                    std::string s;
                    for (qsizetype x : v)
                        s += std::to_string(x) + " ";
                    return s;
                };
                ADD_FAILURE() << "width " << width << " font " << font.family().toStdString() << " "
                              << font.pixelSize() << " kerning " << font.kerning() << ": rows at "
                              << list(starts) << "\nQTextLayout's at " << list(expected) << "\nfor \""
                              << line.toStdString() << "\"";
                return outcome;
            }
        }
    return outcome;
}

QFont viewFont(const QString& family, double size, bool kerning) {
    QFont font = NSFont::getNSFont(family, size);
    return kerning ? font : NSFont::withoutKerningAndLigatures(font);
}

// What the view's idle measuring works with in these tests.
LayoutConfig measuringConfig() {
    LayoutConfig config;
    config.font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    config.tabDistance = 24;
    config.wrapWidth = 150.5;
    config.measureAll = true;
    return config;
}

// The rows the cache holds for each line of the model.
std::vector<int> rowsOf(const TextModel& model, const TextLayoutCache& cache) {
    std::vector<int> rows;
    for (qsizetype line = 0; line < model.lineCount(); ++line)
        rows.push_back(cache.rowIndex().rows(line));
    return rows;
}

// A letter of each script the count takes in; a character of no script of its own is shaped in the
// script of the letter before it.
const char16_t* const kScriptLetters[] = {u"a", u"\u03B1", u"\u0431", u"\u6F22", u"\u3042", u"\u30A2"};

// The characters of the basic plane `font` draws (marks, controls and format characters aside)
// whose advance in a line differs after a letter of one script and after a letter of another or a
// blank: each after each letter, a few dozen characters to a layout. The characters of no script of
// their own are laid out apart from the others, so that after blanks they are in no script either,
// as when they stand alone.
std::vector<char32_t> shapedByTheirNeighbours(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    QStringList befores;
    for (const char16_t* letter : kScriptLetters)
        befores.append(QString::fromUtf16(letter));
    befores.append(QStringLiteral(" "));
    std::vector<char32_t> found;
    const auto scan = [&](std::vector<char32_t>& chunk) {
        std::vector<std::vector<double>> advances;
        for (const QString& before : befores) {
            QString text;
            std::vector<int> at;
            for (const char32_t c : chunk) {
                text += before;
                at.push_back(int(text.size()));
                text += QChar(char16_t(c));
            }
            QTextLayout layout(text, font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1e7);
            layout.endLayout();
            std::vector<double>& advance = advances.emplace_back();
            for (const int from : at)
                advance.push_back(line.cursorToX(from + 1) - line.cursorToX(from));
        }
        for (size_t i = 0; i < chunk.size(); ++i)
            for (const std::vector<double>& advance : advances)
                if (advance[i] != advances.front()[i]) {
                    found.push_back(chunk[i]);
                    break;
                }
        chunk.clear();
    };
    std::vector<char32_t> noScript, inScript;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c) || !raw.supportsCharacter(c)) continue;
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
            continue;
        default:
            break;
        }
        std::vector<char32_t>& chunk = QChar::script(c) <= QChar::Script_Common ? noScript : inScript;
        chunk.push_back(c);
        if (chunk.size() == 64) scan(chunk);
    }
    scan(noScript);
    scan(inScript);
    std::sort(found.begin(), found.end());
    return found;
}

// QTextLayout's width of each start of `text`, a 64th of a pixel either side and on the spot.
QList<double> widthsOfStarts(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e7);
    layout.endLayout();
    QList<double> widths = {1.0};
    for (int length = 1; length <= int(text.size()); ++length) {
        const double width = line.cursorToX(length);
        widths.append({width - 1.0 / 64, width, width + 1.0 / 64});
    }
    return widths;
}

} // namespace

TEST(RowMeasurer, CountsWhatQTextLayoutCounts) {
    const QStringList lines = corpus(400, 7, true);
    for (const QString& family : {QStringLiteral("HiraKakuProN-W3"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("DejaVu Sans Mono")})
        for (double size : {9.0, 12.0, 17.5})
            for (bool kerning : {false, true}) {
                const QFont font = viewFont(family, size, kerning);
                const QFontMetricsF metrics(font);
                const double glyph = metrics.horizontalAdvance(QChar(u'M'));
                const double cjk = metrics.horizontalAdvance(QChar(u'漢'));
                // Narrower than one character, exactly on glyph edges, a hair either side, wide.
                const QList<double> widths = {1.0,      glyph * 0.5,     glyph * 7,
                                              cjk * 10, cjk * 10 + 0.01, cjk * 10 - 0.01,
                                              97.3,     300.0,           880.0};
                for (double tab : {24.0, 7.5, glyph * 4}) {
                    SCOPED_TRACE(tab);
                    compare(font, tab, lines, widths);
                }
            }
}

// Without wrapping a piece's x is the sum of the widths before it: every width the measurer gives
// must be QTextLayout's natural width of the same text in one row, with the same tab stops.
TEST(RowMeasurer, WidthsAreQTextLayoutsNaturalWidths) {
    const QStringList usual = corpus(200, 12, false);
    QStringList lines = corpus(300, 11, true) + usual;
    lines << QStringLiteral("0123456789012345678901234567890123456789")
          << QStringLiteral("words and more words") << QStringLiteral(u"日本語の文章です。")
          << QStringLiteral("a\tbc\t\tdef\t") << QStringLiteral("\tlead") << QStringLiteral("\t").repeated(60)
          << QStringLiteral("word\t").repeated(40) << QStringLiteral(u"e\u0301\u0301 cafe\u0301")
          << QStringLiteral(u"が\u3099ゆ") << QStringLiteral(u"W😀x") << QStringLiteral("ends in blanks   ")
          << QStringLiteral("fW") << QString();
    for (const QString& family : {QStringLiteral("HiraKakuProN-W3"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("DejaVu Sans Mono")})
        for (double size : {9.0, 12.0, 17.5})
            for (double tab : {24.0, 7.5}) {
                const QFont font = viewFont(family, size, false);
                RowMeasurer measurer(font, tab);
                // The default stops, and those of a piece that starts between two stops: explicit ones
                // up to a reach that the longer lines pass.
                const ShiftedTabs shifts[] = {{}, {tab * 0.37, 300.0}, {tab - 0.3, 1e6}};
                for (const ShiftedTabs& tabs : shifts)
                    for (const QString& line : lines) {
                        const double width = measurer.width(line, tabs);
                        if (width < 0) continue;
                        QTextLayout layout(line, font);
                        QTextOption option;
                        option.setWrapMode(QTextOption::NoWrap);
                        option.setTabStopDistance(tab);
                        if (tabs.shift > 0) option.setTabs(RowMeasurer::tabStops(tab, tabs));
                        layout.setTextOption(option);
                        layout.beginLayout();
                        QTextLine row = layout.createLine();
                        row.setLineWidth(1e7);
                        layout.endLayout();
                        ASSERT_EQ(width, row.naturalTextWidth())
                            << family.toStdString() << " " << size << " tab " << tab << " shift "
                            << tabs.shift << " \"" << line.toStdString() << "\"";
                    }
                // In the view's font (which draws kana and kanji itself) the usual text takes the way
                // without a layout.
                if (family != QStringLiteral("HiraKakuProN-W3")) continue;
                const auto measured = std::count_if(usual.begin(), usual.end(), [&](const QString& line) {
                    return measurer.width(line) >= 0;
                });
                EXPECT_GT(measured * 10, usual.size() * 9) << size;
            }
}

// The cases the fast count must decline rather than guess: they go to QTextLayout. Alone, and late
// in a line of the usual text, when the characters are new and once they are known.
TEST(RowMeasurer, DeclinesWhatItCannotPromise) {
    const QFont font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    RowMeasurer measurer(font, 24);
    const QString usual = QStringLiteral(u"これは日本語の文章です。English words e\u0301 ");
    for (const QString& odd :
         {QStringLiteral(u"a\u200Bb"), QStringLiteral(u"soft\u00ADhyphen"),
          QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD"), QStringLiteral(u"\u0915\u093F"),
          QStringLiteral(u"x\u200Dy"), QStringLiteral(u"\u0301start"), QStringLiteral(u"a\rb"),
          QStringLiteral(u"\xD800x"), QStringLiteral(u"\u2654 drawn by another font")})
        for (const QString& text : {odd, QString(usual + odd), QString(usual + odd)})
            EXPECT_EQ(measurer.rows(text, 200), -1) << text.toStdString();
}

// The view's own font takes the fast way for the usual Japanese and English text; only a row end
// within a pixel of the width after a change of script can need QTextLayout.
TEST(RowMeasurer, TheUsualTextIsCountedWithoutLayout) {
    const QFont font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    const Outcome outcome = compare(font, 24, corpus(300, 99, false), {300.0, 880.0});
    EXPECT_LT(outcome.declined * 20, outcome.lines) << outcome.declined << " of " << outcome.lines;
}

// The view's idle measuring ends with the rows its painting lays out, line by line, also for lines
// longer than one piece and lines the count declines.
TEST(RowMeasurer, IdleMeasuringGivesThePaintedRows) {
    QStringList lines = corpus(150, 5, false) + corpus(150, 6, true);
    lines.append(QString::fromUtf16(kUsual[0]).repeated(800));                      // several pieces
    lines.append(QStringLiteral("word ").repeated(2000) + QStringLiteral("\tend")); // several pieces
    TextModel model;
    model.setText(lines.join(QLatin1Char('\n')));
    LayoutConfig config;
    config.font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    config.tabDistance = 24;
    config.wrapWidth = 211.5;
    config.measureAll = true;
    TextLayoutCache cache(model);
    cache.setConfig(config);
    while (cache.measureSome(1000)) {
    }
    EXPECT_LT(cache.declinedPieces(), cache.countedPieces());
    for (qsizetype line = 0; line < model.lineCount(); ++line) {
        const int measured = cache.rowIndex().rows(line);
        int painted = 0;
        for (int piece = 0; piece < cache.pieceCount(line); ++piece)
            painted += std::max(1, cache.layout(line, piece)->lineCount());
        ASSERT_EQ(measured, painted) << "line " << line << ": "
                                     << model.lineText(line).left(80).toStdString();
    }
}

// A window settling its size changes only the wrap width: the rows known at the old width stand in
// until the lines are measured again, and measuring then ends with what a fresh start at the new
// width gives, long lines and a width narrower than one character included.
TEST(RowMeasurer, AWidthChangeMeasuresAgainFromTheRowsKnown) {
    QStringList lines = corpus(120, 21, false) + corpus(120, 22, true);
    lines.append(QString::fromUtf16(kUsual[0]).repeated(800)); // several pieces
    TextModel model;
    model.setText(lines.join(QLatin1Char('\n')));
    LayoutConfig config;
    config.font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    config.tabDistance = 24;
    config.measureAll = true;
    const auto measureAll = [](TextLayoutCache& cache) {
        while (cache.measureSome(1000)) {
        }
    };
    const auto rowsOf = [&](TextLayoutCache& cache) {
        std::vector<int> rows;
        for (qsizetype line = 0; line < model.lineCount(); ++line)
            rows.push_back(cache.rowIndex().rows(line));
        return rows;
    };
    for (const auto& [from, to] : {std::pair{213.0, 211.0}, std::pair{211.0, 300.5}, std::pair{300.0, 3.0}}) {
        SCOPED_TRACE(to);
        config.wrapWidth = from;
        TextLayoutCache cache(model);
        cache.setConfig(config);
        measureAll(cache);
        const std::vector<int> before = rowsOf(cache);
        config.wrapWidth = to;
        cache.setConfig(config);
        EXPECT_EQ(rowsOf(cache), before);
        measureAll(cache);
        TextLayoutCache fresh(model);
        fresh.setConfig(config);
        measureAll(fresh);
        EXPECT_EQ(rowsOf(cache), rowsOf(fresh));
        EXPECT_EQ(cache.rowIndex().totalRows(), fresh.rowIndex().totalRows());
    }
}

// Readers count on other threads from the tables their owner has learned: where they count at all
// they count what the owner counts, row starts included, and once the owner has met every line they
// count every line as it does.
TEST(RowMeasurer, ReadersOnOtherThreadsCountWhatTheirOwnerCounts) {
    const QStringList lines = corpus(300, 11, true) + corpus(300, 12, false);
    const QFont font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    for (double width : {1.0, 97.3, 300.0}) {
        SCOPED_TRACE(width);
        RowMeasurer owner(font, 24);
        for (qsizetype i = 0; i < 10; ++i)
            owner.rows(lines[i], width);
        struct Count {
            int rows = 0;
            std::vector<qsizetype> starts;
        };
        const auto countOnThreads = [&] {
            std::vector<Count> counts(size_t(lines.size()));
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&, t, reader = owner.reader()]() mutable {
                    for (qsizetype i = t; i < lines.size(); i += 4)
                        counts[size_t(i)].rows = reader.rows(lines[i], width, &counts[size_t(i)].starts);
                });
            for (std::thread& thread : threads)
                thread.join();
            return counts;
        };
        const std::vector<Count> early = countOnThreads();
        std::vector<Count> expected(size_t(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i)
            expected[size_t(i)].rows = owner.rows(lines[i], width, &expected[size_t(i)].starts);
        const std::vector<Count> late = countOnThreads();
        int notLearned = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Count& want = expected[size_t(i)];
            if (early[size_t(i)].rows == RowMeasurer::kNotLearned) {
                ++notLearned;
            } else {
                EXPECT_EQ(early[size_t(i)].rows, want.rows) << lines[i].toStdString();
                if (want.rows >= 0) {
                    EXPECT_EQ(early[size_t(i)].starts, want.starts) << lines[i].toStdString();
                }
            }
            EXPECT_EQ(late[size_t(i)].rows, want.rows) << lines[i].toStdString();
            if (want.rows >= 0) {
                EXPECT_EQ(late[size_t(i)].starts, want.starts) << lines[i].toStdString();
            }
        }
        EXPECT_GT(notLearned, 0);
        EXPECT_LT(notLearned, lines.size());
    }
}

// Where the measurer decides break opportunities itself, Qt's own rules agree: every character of
// every class beside a representative of each class, with and without combining marks, after
// several beginnings of a line.
TEST(RowMeasurer, ItsOwnBreakOpportunitiesAreQts) {
    QStringList partners;
    for (const char16_t* text :
         {u"a",  u"Z",  u"7",  u"é",  u"漢",      u"あ",       u"ア", u"Ａ", u"５", u"ｶ", u"。",
          u"、", u"）", u"」", u"（", u"「",      u"(",        u"[",  u")",  u"!",  u"?", u".",
          u",",  u"/",  u"・", u"々", u"e\u0301", u"が\u3099", u"っ", u"ー", u"ｯ",  u"ｰ"})
        partners.append(QString::fromUtf16(text));
    const QStringList beginnings = {QString(),
                                    QStringLiteral("a"),
                                    QStringLiteral("1"),
                                    QStringLiteral(u"漢"),
                                    QStringLiteral(u"。"),
                                    QStringLiteral("("),
                                    QStringLiteral("\""),
                                    QStringLiteral("x "),
                                    QStringLiteral("$")};
    auto classOf = [](const QString& unit) { return RowMeasurer::pairClassOf(unit.at(0).unicode()); };
    auto qtBreaks = [](const QString& text, qsizetype at) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        finder.setPosition(at);
        return finder.isAtBoundary();
    };
    int checked = 0;
    auto check = [&](const QString& before, const QString& after) {
        const int decided = RowMeasurer::sureBreak(classOf(before), classOf(after));
        if (decided < 0) return;
        for (const QString& beginning : beginnings) {
            const QString text = beginning + before + after;
            ++checked;
            ASSERT_EQ(decided == 1, qtBreaks(text, beginning.size() + before.size()))
                << "between \"" << before.toStdString() << "\" and \"" << after.toStdString() << "\" after \""
                << beginning.toStdString() << "\"";
        }
    };
    for (char32_t c = 0x20; c < 0x2A6E0; ++c) {
        // Ideographs are all alike to the rules: every 31st of them is enough.
        if ((c >= 0x3400 && c <= 0x9FFF) || c >= 0x20000) c += 30;
        if (RowMeasurer::pairClassOf(c) == RowMeasurer::PairUnknown) continue;
        const QString one = QString::fromUcs4(&c, 1);
        for (const QString& partner : partners) {
            check(one, partner);
            check(partner, one);
            check(one + QChar(0x0301), partner);
        }
    }
    EXPECT_GT(checked, 10000);
}

// The count's shortcuts against QTextLayout at every width up to past the line's own and at the
// width of every start of the line (and a 64th of a pixel either side): clusters looked up by their
// packed units (one to four units, an astral base, marks in either order, and a cluster too long for
// a packed key), break opportunities the classes decide with one that needs Qt's rules late in the
// line, lines that fit whole with and without tabs, and pieces starting after a change of script
// where the units before them have more than one glyph. The usual text is counted in one pass
// without units, which hands everything else to the whole way: rows ending in blanks and lines
// starting with them, Qt's rules for small kana, long vowel marks and apostrophes, words running
// through several scripts, a tab or a character outside the basic plane late in a line, and a
// slanted font whose glyphs reach past their advance.
TEST(RowMeasurer, ItsShortcutsCountWhatQTextLayoutCounts) {
    const QStringList lines = {
        QStringLiteral(u"e\u0301 e\u0300 e\u0301\u0300 e\u0300\u0301 a\u0301 e\u0301\u0301\u0301"),
        QStringLiteral(u"が\u3099が\u3099\u3099が\u3099\u3099\u3099\u3099が"),
        QStringLiteral(u"\U00020BB7\u3099野家\U00020BB7\u0301\u0301"),
        QStringLiteral(u"e\u0301e\u0300e\u0301\u0300e\u0300\u0301cafe\u0301"),
        QStringLiteral(u"漢字ABC漢字（括弧）かなカナ、。漢字ー漢字"),
        QStringLiteral(u"これは日本語の文章です。Englishの text と数字2024年ゃゅょ"),
        QStringLiteral(u"short"),
        QStringLiteral(u"a\tb\tc漢字\tend"),
        QStringLiteral(u"e\u0301\u0301\u0301漢字e\u0301\u0301かなe\u0301\u0301カナe\u0301\u0301 x"),
        QStringLiteral(u"ｶﾀｶﾅが\u3099ＡＢＣ１２３e\u0301\u0301 cafe\u0301English words"),
        QStringLiteral(u"\u3000全角空白\u3000\u3000Tokyo\u3000東京"),
        QStringLiteral(u"  leading blanks, words   and   more blanks   at the end   "),
        QStringLiteral(u"漢字の後に空白   \u3000かな　カナ  ＡＢＣ  end\u3000\u3000"),
        QStringLiteral(u"コンピューターのキャッシュ don't re-enter \"quoted\" ちょっと 3.14"),
        QStringLiteral(u"abce\u0301\u0301αβγабвe\u0301xyz漢字abcαβγ\u0301δεζ"),
        QStringLiteral(u"これは日本語の文章です。English text\tの後に漢字"),
        QStringLiteral(u"これは日本語の文章です。\U00020BB7野家 and more"),
    };
    QFont slanted = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    slanted.setItalic(true);
    for (const QFont& font : {viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false),
                              viewFont(QStringLiteral("DejaVu Sans"), 12, false), slanted}) {
        const QString family = font.family();
        SCOPED_TRACE(family.toStdString() + (font.italic() ? " italic" : ""));
        const QFontMetricsF metrics(font);
        for (const QString& line : lines) {
            const double whole = metrics.horizontalAdvance(line) + 24;
            QList<double> widths;
            for (double width = 1.0; width < whole; width += 0.75)
                widths.append(width);
            for (qsizetype length = 1; length <= line.size(); ++length) {
                const double width = metrics.horizontalAdvance(line.left(length));
                widths.append({width - 1.0 / 64, width, width + 1.0 / 64});
            }
            const Outcome outcome = compare(font, 24, {line}, widths);
            // Declining every width would make the comparison empty (DejaVu Sans has no kana: its
            // lines with them go to QTextLayout).
            if (family != QLatin1String("DejaVu Sans")) {
                EXPECT_LT(outcome.declined, outcome.lines) << line.toStdString();
            }
        }
    }
}

// Measuring goes on in the background between slices: an edit of lines the counting threads have
// taken but not given back yet is measured as edited, and the rows at the end are those of a fresh
// measuring of the edited text.
TEST(RowMeasurer, AnEditWhileLinesAreCountedInTheBackgroundIsMeasuredAgain) {
    const QStringList lines = corpus(6000, 31, false);
    const LayoutConfig config = measuringConfig();
    // A line made longer, lines inserted, lines removed, and a composition shown in a line.
    for (int edit = 0; edit < 4; ++edit) {
        SCOPED_TRACE(edit);
        TextModel model;
        model.setText(lines.join(QLatin1Char('\n')));
        TextLayoutCache cache(model);
        cache.setConfig(config);
        tovtest::passChangesOn(model, cache);
        // Until a batch beyond the first is on its way.
        while (cache.measureSome(0) && cache.countedPieces() < 1500) {
        }
        // Just after the lines measured so far: in the batch on its way.
        const qsizetype line = cache.countedPieces() + 5 + 50 * edit;
        const qsizetype start = model.lineStart(line);
        switch (edit) {
        case 0:
            model.replace(start, 0, QStringLiteral(u"長い長い長い長い長い長い長い長い長い長い行 "));
            break;
        case 1:
            model.replace(start, 0, QStringLiteral(u"新しい行\n\n二つ目の新しい行です。とても長い\n"));
            break;
        case 2:
            model.replace(start, model.lineStart(line + 40) - start, QString());
            break;
        default:
            cache.setPreedit(line, 0, QStringLiteral(u"にゅうりょくちゅうのながいもじれつ"), {});
            break;
        }
        while (cache.measureSome(1000)) {
        }
        TextLayoutCache fresh(model);
        fresh.setConfig(config);
        if (edit == 3) fresh.setPreedit(line, 0, QStringLiteral(u"にゅうりょくちゅうのながいもじれつ"), {});
        while (fresh.measureSome(1000)) {
        }
        EXPECT_EQ(rowsOf(model, cache), rowsOf(model, fresh));
    }
}

// A font may shape a character of no script of its own otherwise in the script of the letters
// around it (Noto CJK's ellipses are about a pixel wider after a Latin letter than after a kanji).
// A scan of each view font over the basic plane finds the characters concerned; each is then counted
// after a letter of each script, before one and between words, against QTextLayout.
TEST(RowMeasurer, CharactersShapedByTheirNeighboursCountAsQTextLayoutCounts) {
    const QFont japanese = viewFont(QStringLiteral("HiraKakuProN-W3"), 18, false);
    // What a user met: an ellipsis after a word is wider than after a kanji.
    compare(japanese, 24, {QStringLiteral(u"the \u2026\u3001"), QStringLiteral(u"the \u22EF\u3001")},
            {35.97});
    for (const QFont& font : {japanese, viewFont(QStringLiteral("SourceHanCodeJP-Regular"), 18, false),
                              viewFont(QStringLiteral("DejaVu Sans"), 12, false),
                              viewFont(QStringLiteral("DejaVu Sans Mono"), 12, false)}) {
        const std::string family = font.family().toStdString();
        SCOPED_TRACE(family);
        const std::vector<char32_t> found = shapedByTheirNeighbours(font);
        if (family.rfind("Noto Sans", 0) == 0) {
            // The scan sees what it looks for.
            EXPECT_NE(std::find(found.begin(), found.end(), U'\u2026'), found.end());
            EXPECT_NE(std::find(found.begin(), found.end(), U'\u22EF'), found.end());
        }
        for (const char32_t c : found) {
            const QString one = QString::fromUcs4(&c, 1);
            SCOPED_TRACE(QString::number(c, 16).toStdString());
            for (const char16_t* letter : kScriptLetters) {
                const QString before = QString::fromUtf16(letter);
                for (const QString& line :
                     {QString(before + one).repeated(6), QString(one + one + before),
                      QString(QStringLiteral("the ") + one + before + QChar(0x3001) + one)}) {
                    compare(font, 24, {line}, widthsOfStarts(line, font));
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// A base of no script of its own is shaped with its marks in the script of the text before it, and a
// font may give a mark an advance of its own after one script and none after another: DejaVu Sans
// Mono's ogonek on a digit or a bracket is a second cell alone and after a kanji, and no cell after
// a Latin letter. Each cluster after Latin words, at the start of a row of a word longer than any
// row (as long as at the narrowest and the widest row at every size), at the sizes and widths of the
// view. An acute, which the font places alike after every script, is still counted without a layout.
TEST(RowMeasurer, AMarkPlacedByTheScriptBeforeItCountsAsQTextLayoutCounts) {
    QStringList placedByScript, placedAlike;
    for (const int brackets : {110, 250}) {
        const QString word(brackets, QChar(u'('));
        for (const char16_t* cluster : {u"1\u0328", u"(\u0328", u"1\u0301\u0328"})
            placedByScript << QStringLiteral("x y ") + QString::fromUtf16(cluster) + word;
        placedAlike << QStringLiteral(u"x y 1\u0301") + word << QStringLiteral(u"1\u0301") + word;
    }
    for (const double size : {9.0, 12.0, 17.5, 30.0}) {
        const QFont font = viewFont(QStringLiteral("DejaVu Sans Mono"), size, false);
        for (const double width : {129.0, 305.156, 1025.0}) {
            SCOPED_TRACE(QStringLiteral("%1 pt at %2").arg(size).arg(width).toStdString());
            compare(font, 24, placedByScript, {width});
            EXPECT_EQ(compare(font, 24, placedAlike, {width}).declined, 0);
        }
    }
}

// A base with more combining marks than a unit's count of glyphs holds is not a character of no
// width: it is counted as QTextLayout counts it, or left to it.
TEST(RowMeasurer, ABaseWithHundredsOfMarksCountsAsQTextLayoutCounts) {
    const QFont font = viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false);
    for (const int marks : {254, 255, 300}) {
        SCOPED_TRACE(marks);
        const QString cluster = QLatin1Char('x') + QString(marks, QChar(0x0301)); // no precomposed form
        const QString line = cluster.repeated(4) + QStringLiteral(" word ") + cluster;
        compare(font, 24, {line}, {1.0, 5.0, 10.0, 20.0, 40.0, 80.0, 300.0});
    }
}

// Lines edited after idle measuring has passed them, while it goes on and once it has ended, are
// measured again: the rows at the end are those of a fresh measuring of the edited text.
TEST(RowMeasurer, AnEditOfLinesMeasuringHasPassedIsMeasuredAgain) {
    const QStringList lines = corpus(3000, 41, false);
    const LayoutConfig config = measuringConfig();
    const QString longer = QStringLiteral(u"長い長い長い長い長い長い長い長い長い長い行 ").repeated(5);
    enum Edit { InPlace, InPlaceLaidOut, Inserted, Removed, Replaced };
    for (const bool ended : {true, false})
        for (const Edit edit : {InPlace, InPlaceLaidOut, Inserted, Removed, Replaced}) {
            SCOPED_TRACE(std::to_string(ended) + " " + std::to_string(int(edit)));
            TextModel model;
            model.setText(lines.join(QLatin1Char('\n')));
            TextLayoutCache cache(model);
            cache.setConfig(config);
            tovtest::passChangesOn(model, cache);
            if (ended) {
                while (cache.measureSome(1000)) {
                }
            } else {
                while (cache.measureSome(0) && cache.countedPieces() < 1000) {
                }
            }
            const qsizetype line = 20;
            const qsizetype start = model.lineStart(line);
            switch (edit) {
            case InPlaceLaidOut:
                cache.layout(line, 0);
                [[fallthrough]];
            case InPlace:
                model.replace(start, 0, longer);
                break;
            case Inserted:
                model.replace(start, 0, longer + u'\n' + longer + u'\n');
                break;
            case Removed:
                model.replace(start, model.lineStart(line + 3) - start, longer);
                break;
            case Replaced:
                model.replace(start, model.lineEnd(line + 1) - start, longer + u'\n' + longer);
                break;
            }
            while (cache.measureSome(1000)) {
            }
            TextLayoutCache fresh(model);
            fresh.setConfig(config);
            while (fresh.measureSome(1000)) {
            }
            EXPECT_EQ(rowsOf(model, cache), rowsOf(model, fresh));
        }
}

// A word after a tab that does not fit the tab's row ends that row with the right bearing of a
// glyph QTextLayout looks up by the unit before the tab, in the word's own glyphs: Liberation Mono's
// double tilde reaches a cell past its advance, and so decides whether the row is too wide (and
// broken anywhere). Tabs at the start, after a tab, after marks and after kanji; every width from a
// pixel to past the line, in eighths.
TEST(RowMeasurer, AWordAfterATabCountsAsQTextLayoutCounts) {
    const struct {
        const char* family;
        double size;
    } fonts[] = {{"Liberation Mono", 14},
                 {"Liberation Mono", 9},
                 {"Liberation Mono", 30},
                 {"Liberation Sans", 12},
                 {"DejaVu Sans Mono", 12}};
    const char16_t* const lines[] = {
        u"bvxoyr\tn\u0304x\u0301Z\u0360j",       u"\tn\u0304x\u0301Z\u0360j",
        u"bv\t\tn\u0304x\u0301Z\u0360j",         u"n\u0304\tx\u0301Z\u0360jq",
        u"\u6F22\u5B57\tn\u0304x\u0301Z\u0360j", u"ab cd\tZ\u0360jn\u0304x",
    };
    QList<double> widths;
    for (double width = 1; width < 200; width += 0.125)
        widths.append(width);
    for (const auto& f : fonts) {
        const QFont font = viewFont(QString::fromLatin1(f.family), f.size, false);
        // Another face in its place would measure other bearings, and the table would test nothing
        // of these (tools/test installs them: fonts-liberation2, fonts-dejavu-core).
        ASSERT_EQ(QFontInfo(font).family().toStdString(), f.family) << "the face is not installed";
        for (const char16_t* line : lines) {
            SCOPED_TRACE(testing::Message()
                         << f.family << " " << f.size << ": " << QString::fromUtf16(line).toStdString());
            compare(font, 33.25, {QString::fromUtf16(line)}, widths);
        }
    }
}

// A word wider than a row is broken anywhere: its rows are counted without reading it to its end for
// each of them, and a long run of one advance (digits, one letter repeated in a fixed-pitch font)
// as rows of one length. Runs of digits and of one letter longer and shorter than the length where
// that count begins, a run after a word and after blanks, before a blank and a word, words of every
// length up to wider than a row, letters and digits mixed, kana, and a slanted face whose glyphs
// reach past their advance; every width from a few pixels to past a few rows, in steps of 3/8 and
// at every row's width, must give QTextLayout's rows.
TEST(RowMeasurer, AWordWiderThanARowCountsAsQTextLayoutCounts) {
    QString digits;
    for (int i = 0; i < 700; ++i)
        digits += QChar(u'0' + (i * 7 + i / 10) % 10);
    // Words of every length from one letter to wider than most rows: some start a row and all but
    // fill it, others are wider than it.
    QString growing;
    for (int n = 1; n <= 45; ++n)
        growing += QString(n, QChar(u'a' + n % 26)) + QLatin1Char(' ');
    const QStringList lines = {
        digits,
        digits.left(200),
        growing,
        QString(600, QLatin1Char('x')),
        QStringLiteral("word ") + digits,
        QStringLiteral("   ") + digits.left(300),
        digits.left(400) + QStringLiteral(" and a word after it"),
        QStringLiteral("a1b2c3d4e5f6g7h8i9j0").repeated(20),
        QString(300, QChar(u'\u3042')),
        QStringLiteral("9").repeated(257) + QStringLiteral("x"),
    };
    QFont slanted = viewFont(QStringLiteral("DejaVu Sans Mono"), 12, false);
    slanted.setItalic(true);
    for (const QFont& font : {viewFont(QStringLiteral("DejaVu Sans Mono"), 12, false),
                              viewFont(QStringLiteral("HiraKakuProN-W3"), 12, false),
                              viewFont(QStringLiteral("DejaVu Sans"), 13, false), slanted}) {
        SCOPED_TRACE(font.family().toStdString() + (font.italic() ? " italic" : ""));
        const QFontMetricsF metrics(font);
        QList<double> widths;
        for (double width = 3; width < 160; width += 0.375)
            widths.append(width);
        for (int units = 1; units < 40; ++units) {
            const double width = metrics.horizontalAdvance(digits.left(units));
            widths.append({width - 1.0 / 64, width, width + 1.0 / 64});
        }
        for (const QString& line : lines) {
            SCOPED_TRACE(line.left(40).toStdString());
            const Outcome outcome = compare(font, 24, {line}, widths);
            // (The DejaVu faces have no kana: a fallback font draws them, and QTextLayout counts.)
            if (line.at(0).unicode() >= 128 && font.family().startsWith(u"DejaVu")) continue;
            EXPECT_LT(outcome.declined, outcome.lines);
        }
    }
}
