// Text that no installed font draws: Qt draws it with boxes of its own, a fallback with no family.
// The view measures, counts in idle time and paints it as it lays it out, like any other text, in
// each of the fonts the tests install: the first character of every Unicode block alone, after ASCII
// punctuation and brackets, and each block's first mark after a bracket.
#include "AppearanceSupport.h"
#include "LinePartsSupport.h"
#include "TestSupport.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/RowMeasurer.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first assigned character of a block, and its first mark (0 when it has none).
struct BlockSample {
    char32_t first = 0;
    char32_t mark = 0;
};

bool isMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Every block Unicode names (ICU's), with what Qt's own data assigns in it. Characters that end a
// line are left out: they would make lines of their own.
std::vector<BlockSample> blockSamples() {
    std::vector<BlockSample> samples;
    int block = UBLOCK_NO_BLOCK;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const int in = ublock_getCode(UChar32(c));
        if (in == UBLOCK_NO_BLOCK || QChar::category(c) == QChar::Other_NotAssigned) continue;
        if (c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
            continue;
        if (in != block) {
            samples.push_back({c, 0});
            block = in;
        }
        if (samples.back().mark == 0 && isMark(c)) samples.back().mark = c;
    }
    return samples;
}

// The lines of the table: each sample alone and after ASCII punctuation and brackets, each mark
// after a bracket, once and repeated into a line that wraps.
QStringList sampleLines() {
    static const QStringList lines = [] {
        const QString before = QStringLiteral("[({<\"'.,:;!?-/#* ");
        QStringList out;
        const auto add = [&](const QString& unit) { out << unit << unit.repeated(12); };
        for (const BlockSample& sample : blockSamples()) {
            const QString first = QString::fromUcs4(&sample.first, 1);
            add(first);
            for (const QChar p : before)
                add(p + first);
            if (sample.mark != 0) {
                const QString mark = QString::fromUcs4(&sample.mark, 1);
                add(u'[' + mark);
                add(u'[' + mark + mark);
                add(u'(' + mark);
                add(QStringLiteral("x[") + mark + u' ');
            }
        }
        // Marks of Syriac and Thaana, which no installed font draws, after a bracket.
        for (const char16_t* line : {u"[\u0731", u"[\u07A6", u"[\u0731\u0731 [\u07A6"})
            add(QString::fromUtf16(line));
        return out;
    }();
    return lines;
}

// The fonts of the view's own font names (DejaVu and Noto CJK), and a Type 1 font of the URW set:
// a font without the tables of an OpenType font.
std::vector<QFont> installedFonts() {
    std::vector<QFont> fonts;
    for (const QString& name : {QStringLiteral("HiraKakuProN-W3"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("DejaVu Sans Mono")})
        fonts.push_back(NSFont::withoutKerningAndLigatures(NSFont::getNSFont(name, 12.0)));
    QFont type1(QStringLiteral("Nimbus Sans"));
    type1.setPointSizeF(12.0);
    fonts.push_back(NSFont::withoutKerningAndLigatures(type1));
    return fonts;
}

std::string listOf(const std::vector<qsizetype>& starts) {
    std::string out;
    for (const qsizetype start : starts)
        out += std::to_string(start) + " ";
    return out;
}

std::string hexOf(const QString& text) {
    std::string out;
    for (const char32_t c : text.toUcs4())
        out += QStringLiteral("%1 ").arg(uint(c), 4, 16, QLatin1Char('0')).toStdString();
    return out;
}

LayoutConfig configFor(const QFont& font, double wrapWidth) {
    LayoutConfig config;
    config.font = font;
    config.tabDistance = 24;
    config.wrapWidth = wrapWidth;
    config.measureAll = true;
    return config;
}

constexpr double kWidths[] = {1.0, 30.5, 97.0, 400.0};

} // namespace

// The table reaches every block, the ones no installed font draws among them.
TEST(UndrawnText, TheTableHoldsEveryBlock) {
    ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Nimbus Sans"))) << "fonts-urw-base35 is missing";
    const std::vector<BlockSample> samples = blockSamples();
    EXPECT_GT(samples.size(), 300u);
    const auto has = [&](char32_t first) {
        return std::any_of(samples.begin(), samples.end(),
                           [&](const BlockSample& s) { return s.first == first; });
    };
    EXPECT_TRUE(has(0x0700));   // Syriac
    EXPECT_TRUE(has(0x0780));   // Thaana
    EXPECT_TRUE(has(0x4E00));   // CJK Unified Ideographs
    EXPECT_TRUE(has(0x20000));  // CJK Unified Ideographs Extension B
    EXPECT_TRUE(has(0x100000)); // Supplementary Private Use Area-B
    const auto mark =
        std::find_if(samples.begin(), samples.end(), [](const BlockSample& s) { return s.first == 0x0700; });
    ASSERT_NE(mark, samples.end());
    EXPECT_EQ(mark->mark, char32_t(0x0711));
}

// The count without a layout gives the rows one layout of the line gives, or leaves the line to a
// layout; so does the width of a line that is not wrapped.
TEST(UndrawnText, EveryBlockIsCountedAsOneLayoutCountsIt) {
    const QStringList lines = sampleLines();
    for (const QFont& font : installedFonts()) {
        SCOPED_TRACE(font.family().toStdString());
        RowMeasurer measurer(font, 24.0);
        int counted = 0, measured = 0;
        for (const QString& line : lines) {
            for (const double width : kWidths) {
                std::vector<qsizetype> starts;
                const int rows = measurer.rows(line, width, &starts);
                if (rows < 0) continue;
                ++counted;
                const LayoutConfig config = configFor(font, width);
                const std::vector<qsizetype> expected = tovtest::rowStartsOfOneLayout(line, config);
                ASSERT_EQ(starts, expected)
                    << "width " << width << " rows at " << listOf(starts) << ", one layout's at "
                    << listOf(expected) << " for " << hexOf(line);
            }
            const double width = measurer.width(line);
            if (width < 0) continue;
            ++measured;
            QTextLayout layout(line, font);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTabStopDistance(24.0);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine row = layout.createLine();
            row.setLineWidth(1e7);
            layout.endLayout();
            ASSERT_EQ(width, row.naturalTextWidth()) << hexOf(line);
        }
        // Most blocks are of scripts left to a layout; the rest, a good share, is counted without.
        EXPECT_GT(counted * 50, lines.size() * 4);
        EXPECT_GT(measured * 50, lines.size());
    }
}

// The idle measuring of the whole table ends with each line's rows those of one layout of it, at
// several widths, the rows its painting lays out.
TEST(UndrawnText, IdleMeasuringCountsEveryBlockAsOneLayout) {
    const QStringList lines = sampleLines();
    TextModel model;
    model.setText(lines.join(u'\n'));
    ASSERT_EQ(model.lineCount(), lines.size());
    for (const QFont& font : installedFonts()) {
        for (const double width : kWidths) {
            SCOPED_TRACE(testing::Message() << font.family().toStdString() << " at " << width);
            const LayoutConfig config = configFor(font, width);
            TextLayoutCache cache(model);
            cache.setConfig(config);
            while (cache.measureSome(1000)) {
            }
            for (qsizetype line = 0; line < model.lineCount(); ++line) {
                const QString text = model.lineText(line);
                const qsizetype oneLayout = qsizetype(tovtest::rowStartsOfOneLayout(text, config).size());
                ASSERT_EQ(cache.rowIndex().rows(line), oneLayout) << hexOf(text);
                int painted = 0;
                for (int piece = 0; piece < cache.pieceCount(line); ++piece)
                    painted += std::max(1, cache.layout(line, piece)->lineCount());
                ASSERT_EQ(painted, oneLayout) << hexOf(text);
            }
        }
    }
}

// A control that an installed font maps to an empty glyph which fontconfig does not list (Noto Sans
// Mono's U+0000) is laid out alike before and after another character made Qt load that font as a
// fallback: a line of them counted in idle time before has the rows painted after, those of one
// layout of it before.
TEST(UndrawnText, AControlIsLaidOutAlikeWhateverWasLaidOutBefore) {
    const QString line = QString(12, QChar(0));
    // The font that draws U+0000 in a layout of it alone.
    const auto drawnBy = [](const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine().setLineWidth(1e6);
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        return runs.isEmpty() ? QRawFont() : runs.front().rawFont();
    };
    // At a size no layout used yet: Qt has loaded none of its fallback fonts.
    QFont font = NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12.0));
    for (int pixels = 31; drawnBy(line, font) != QRawFont::fromFont(font); ++pixels) {
        ASSERT_LT(pixels, 200) << "every size draws U+0000 in a fallback font";
        font.setPixelSize(pixels);
    }
    const LayoutConfig config = configFor(font, 1.0);
    const std::vector<qsizetype> before = tovtest::rowStartsOfOneLayout(line, config);
    EXPECT_EQ(before.size(), line.size()); // each the font's box, wider than a row
    TextModel model;
    model.setText(line);
    TextLayoutCache counted(model);
    counted.setConfig(config);
    while (counted.measureSome(1000)) {
    }
    EXPECT_EQ(counted.rowIndex().rows(0), qsizetype(before.size()));

    // The first character of each block until one is drawn by a font that draws U+0000 otherwise.
    bool loaded = false;
    for (const BlockSample& sample : blockSamples()) {
        drawnBy(QString::fromUcs4(&sample.first, 1), font);
        if ((loaded = drawnBy(line, font) != QRawFont::fromFont(font))) break;
    }
    ASSERT_TRUE(loaded) << "no installed font maps U+0000 to a glyph of its own (fonts-noto-mono is missing)";
    EXPECT_EQ(tovtest::rowStartsOfOneLayout(line, config), before);
    TextLayoutCache painted(model);
    painted.setConfig(config);
    while (painted.measureSome(1000)) {
    }
    EXPECT_EQ(painted.rowIndex().rows(0), qsizetype(before.size()));
    for (TextLayoutCache* cache : {&counted, &painted}) {
        int rows = 0;
        for (int piece = 0; piece < cache->pieceCount(0); ++piece)
            rows += cache->layout(0, piece)->lineCount();
        EXPECT_EQ(rows, qsizetype(before.size()));
    }
}

// The view opened on the whole table measures it in idle time and paints every row of it.
TEST(UndrawnText, TheViewMeasuresAndPaintsEveryBlock) {
    const QStringList lines = sampleLines();
    const QString text = lines.join(u'\n');
    for (const QString& name : {QStringLiteral("DejaVu Sans"), QStringLiteral("HiraKakuProN-W3")}) {
        SCOPED_TRACE(name.toStdString());
        QuimbrelTextView view(tovtest::installedAlerts());
        view.basicSettings();
        tovtest::restyle(view, [&](TextAppearance& look) { look.setFont(NSFont::getNSFont(name, 12.0)); });
        view.setLineWrap(true);
        view.setAllowsNonContiguousLayout(false);
        view.setString(text);
        view.resize(420, 2000);
        view.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(tovtest::waitUntil([&] { return !view.isMeasuringRows(); }, tovtest::kPatientMs))
            << "measuring does not end";
        const double wrapWidth =
            std::max(16.0, double(view.viewport()->width()) - 2.0 * view.textOrigin().x());
        const LayoutConfig config = view.drawing().layoutConfig(true, wrapWidth, true);
        qsizetype rows = 0;
        for (const QString& line : lines)
            rows += qsizetype(tovtest::rowStartsOfOneLayout(line, config).size());
        EXPECT_EQ(view.totalRows(), rows);
        // Every row painted, a view's height at a time.
        QScrollBar* bar = view.verticalScrollBar();
        int pictures = 0;
        for (int at = 0;; at += bar->pageStep()) {
            bar->setValue(std::min(at, bar->maximum()));
            const QImage picture = view.viewport()->grab().toImage();
            ASSERT_FALSE(picture.isNull());
            ++pictures;
            if (at >= bar->maximum()) break;
        }
        EXPECT_GT(pictures, 10);
    }
}
