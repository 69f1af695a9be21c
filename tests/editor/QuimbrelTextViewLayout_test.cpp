// The text view's layout and painting: wrapping, long lines, large texts, tab stops and tab lines,
// invisible-character substitutes, the appearance properties and pictures in both appearances.
#include "../themes/ThemeTestSupport.h"
#include "AppearanceSupport.h"
#include "PixelSupport.h"
#include "TestSupport.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/RowIndex.h"
#include "editor/ui/TextLayoutCache.h"

#include "shared/forPlefs.h"
#include "text/LongWork.h"
#include "text/NSFont.h"
#include "text/TabStops.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

struct View {
    QuimbrelTextView view{tovtest::installedAlerts()};
    explicit View(const QString& text, bool wrap = false, QSize size = {400, 300}) {
        view.basicSettings();
        tovtest::restyle(view, [](TextAppearance& look) {
            look.setFont(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
        });
        view.setLineWrap(wrap);
        view.setString(text);
        view.resize(size);
        view.show();
        view.setFocus();
        QCoreApplication::processEvents();
    }
    QImage picture() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QString words(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    return text;
}

// Lines whose rows the estimates get wrong: kanji and narrow words by turns.
QString unevenLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += (i % 2 ? QStringLiteral("iiii ").repeated(90) : QStringLiteral(u"日本語").repeated(30)) +
                QStringLiteral("\n");
    return text;
}

using tovtest::differingPixels;

} // namespace

TEST(RowIndex, MatchesAPlainArrayThroughEdits) {
    std::vector<int> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back(1 + i % 3);
    RowIndex index;
    index.reset(qsizetype(rows.size()), [&](qsizetype l) { return rows[size_t(l)]; });
    QRandomGenerator random(7);
    for (int step = 0; step < 300; ++step) {
        const qsizetype first = random.bounded(int(rows.size()));
        const qsizetype removed = std::min<qsizetype>(random.bounded(4), qsizetype(rows.size()) - first);
        const qsizetype added = random.bounded(step % 50 == 0 ? 2500 : 4);
        rows.erase(rows.begin() + first, rows.begin() + first + removed);
        std::vector<int> fresh;
        for (qsizetype i = 0; i < added; ++i)
            fresh.push_back(1 + random.bounded(5));
        rows.insert(rows.begin() + first, fresh.begin(), fresh.end());
        index.replaceLines(first, removed, added, [&](qsizetype l) { return fresh[size_t(l - first)]; });
        if (step % 7 == 0) {
            const qsizetype line = random.bounded(int(rows.size()));
            rows[size_t(line)] = 9;
            index.setRows(line, 9);
        }
        ASSERT_EQ(index.lineCount(), qsizetype(rows.size()));
        const qsizetype probe = random.bounded(int(rows.size()));
        qsizetype before = 0;
        for (qsizetype l = 0; l < probe; ++l)
            before += rows[size_t(l)];
        ASSERT_EQ(index.rowsBefore(probe), before);
        ASSERT_EQ(index.rows(probe), rows[size_t(probe)]);
        ASSERT_EQ(index.lineAtRow(before), probe);
        ASSERT_EQ(index.lineAtRow(before + rows[size_t(probe)] - 1), probe);
        // Lines read in order after it, across blocks, then one before it.
        for (qsizetype l = probe; l < std::min(qsizetype(rows.size()), probe + 2500); l += 97)
            ASSERT_EQ(index.rows(l), rows[size_t(l)]) << l;
        ASSERT_EQ(index.rows(probe / 2), rows[size_t(probe / 2)]);
    }
    index.resetUniform(10);
    EXPECT_EQ(index.totalRows(), 10);
    EXPECT_EQ(index.lineAtRow(25), 9);
}

TEST(QuimbrelTextViewLayout, LongLinesWrapOnlyWithWrapOn) {
    const QString text = words(100) + QStringLiteral("\nshort");
    View off(text, false);
    off.picture(); // the width is known once the line has been laid out
    QCoreApplication::processEvents();
    EXPECT_EQ(off.view.totalRows(), 2);
    EXPECT_GT(off.view.horizontalScrollBar()->maximum(), 1000);
    EXPECT_DOUBLE_EQ(off.view.caretRect(300).top(), off.view.caretRect(0).top());

    View on(text, true);
    on.picture();
    EXPECT_GT(on.view.totalRows(), 10);
    EXPECT_EQ(on.view.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(on.view.caretRect(300).top(), on.view.caretRect(0).top() + 4 * on.view.rowHeight());
    // Every row stays inside the width.
    for (qsizetype pos = 0; pos < text.size(); pos += 17)
        EXPECT_LE(on.view.caretRect(pos).right(), on.view.viewport()->width()) << pos;

    // Switching back and forth.
    on.view.setLineWrap(false);
    EXPECT_EQ(on.view.totalRows(), 2);
    on.view.setLineWrap(true);
    on.picture();
    EXPECT_GT(on.view.totalRows(), 10);
}

TEST(QuimbrelTextViewLayout, ParagraphAndLineSeparatorsEndDisplayedLines) {
    View v(QStringLiteral(u"a\u2029b\u2028c\rd\r\ne"));
    EXPECT_EQ(v.view.totalRows(), 5);
    EXPECT_LT(v.view.caretRect(0).top(), v.view.caretRect(2).top());
    EXPECT_LT(v.view.caretRect(2).top(), v.view.caretRect(4).top());
    EXPECT_LT(v.view.caretRect(6).top(), v.view.caretRect(9).top());
}

TEST(QuimbrelTextViewLayout, PointsAndPositionsAgreeAcrossPiecesOfALongLine) {
    // A line of about 20,000 units is laid out in pieces; the caret and clicks agree everywhere.
    QString line;
    for (int i = 0; i < 2000; ++i)
        line += (i % 3 == 0) ? QStringLiteral(u"日本語 text\t") : QStringLiteral("abcdefgh ");
    for (bool wrap : {false, true}) {
        View v(line + QStringLiteral("\nnext"), wrap);
        for (qsizetype pos : {qsizetype(0), qsizetype(4090), qsizetype(4100), qsizetype(8200),
                              line.size() - 3, line.size()}) {
            v.view.scrollRangeToVisible(pos, 0);
            const QRectF caret = v.view.caretRect(pos);
            ASSERT_TRUE(v.view.viewport()->rect().contains(caret.center().toPoint())) << wrap << " " << pos;
            const qsizetype back = v.view.positionAt(caret.center() + QPointF(0.4, 0));
            EXPECT_EQ(back, pos) << wrap << " " << pos;
        }
        // Typing at the end of the long line.
        v.view.setSelectedRange(line.size(), 0);
        QTest::keyClicks(&v.view, QStringLiteral("xyz"));
        EXPECT_EQ(v.view.model()->lineText(0), line + QStringLiteral("xyz"));
        const QRectF end = v.view.caretRect(line.size() + 3);
        EXPECT_TRUE(v.view.viewport()->rect().contains(end.center().toPoint()));
        EXPECT_GT(end.left(), v.view.caretRect(line.size()).left());
    }
}

TEST(QuimbrelTextViewLayout, TabsStopAtEveryIntervalEvenInLaterPieces) {
    // Without wrapping, a tab inside a later piece of a long line still meets the line's stops.
    QString line = QString(5000, QLatin1Char('i')) + QStringLiteral("\tX");
    View v(line);
    tovtest::restyle(v.view, [](TextAppearance& look) {
        look.myTabWidthBase = 2;
        look.myTabWidthCount = 4;
    });
    const double interval = v.view.drawing().tabInterval();
    ASSERT_GT(interval, 1.0);
    v.view.scrollRangeToVisible(5001, 0);
    const double origin = v.view.caretRect(0).left(); // may be scrolled out; x is still exact
    const double afterTab = v.view.caretRect(5001).left() - origin;
    const double stops = afterTab / interval;
    EXPECT_NEAR(stops, std::round(stops), 0.02);
    EXPECT_GT(afterTab, v.view.caretRect(5000).left() - origin);

    View simple(QStringLiteral("\tX\n12\tY"));
    tovtest::restyle(simple.view, [](TextAppearance& look) {
        look.myTabWidthBase = 1;
        look.myTabWidthCount = 2;
    });
    const double left = simple.view.textOrigin().x();
    EXPECT_NEAR(simple.view.caretRect(1).left(), left + simple.view.drawing().tabInterval(), 0.5);
    EXPECT_NEAR(simple.view.caretRect(6).left(), left + simple.view.drawing().tabInterval(), 0.5);
}

TEST(QuimbrelTextViewLayout, LargeTextIsNotLaidOutToLoad) {
    QString text;
    text.reserve(200000 * 12);
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    for (bool wrap : {false, true}) {
        View v(text, wrap);
        v.picture();
        EXPECT_EQ(v.view.totalRows(), v.view.model()->lineCount());
        QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_TRUE(v.view.viewport()->rect().contains(v.view.caretRect(text.size()).center().toPoint()));
        const QScrollBar* bar = v.view.verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum());
        QTest::keyClick(&v.view, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0);
        // Dragging the scroll bar to the middle shows the middle lines.
        v.view.verticalScrollBar()->setValue(bar->maximum() / 2);
        const qsizetype line = v.view.model()->lineOf(v.view.positionAt(QPointF(20, 20)));
        EXPECT_NEAR(double(line), 100000.0, 2000.0);
    }
}

TEST(QuimbrelTextViewLayout, JumpsInALongUnwrappedLineLayOutOnlyWhatIsShown) {
    // A line of 64 pieces: its end is shown where the whole line laid out at once puts it, and
    // reaching it lays out a few pieces, not every one before it.
    QString line;
    QRandomGenerator random(3);
    while (line.size() < 64 * TextLayoutCache::kPiece)
        line += QChar(u'0' + char16_t(random.bounded(10)));
    View v(line);
    const qint64 built = TextLayoutCache::layoutsBuilt();
    QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
    v.picture();
    EXPECT_LE(TextLayoutCache::layoutsBuilt() - built, 8);
    const QRectF caret = v.view.caretRect(line.size());
    ASSERT_TRUE(v.view.viewport()->rect().contains(caret.center().toPoint()));
    QTextLayout whole(line, NSFont::withoutKerningAndLigatures(v.view.appearance().myFont));
    whole.beginLayout();
    whole.createLine().setLineWidth(1e7);
    whole.endLayout();
    const double x = caret.left() - v.view.textOrigin().x() + v.view.horizontalScrollBar()->value();
    EXPECT_NEAR(x, whole.lineAt(0).cursorToX(int(line.size())), 1.0);
    for (const qsizetype pos : {line.size() - 1, line.size() - 40})
        EXPECT_EQ(v.view.positionAt(v.view.caretRect(pos).center() + QPointF(0.4, 0)), pos);
    // Back to the start, to the end again, and the scroll bar dragged to the middle.
    QTest::keyClick(&v.view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&v.view, Qt::Key_End);
    v.picture();
    EXPECT_EQ(v.view.selectedRange().start, line.size());
    QScrollBar* bar = v.view.horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    v.picture();
    EXPECT_NEAR(double(v.view.positionAt(QPointF(v.view.textOrigin().x() + 1, caret.center().y()))),
                line.size() / 2.0, 200.0);
    EXPECT_LE(TextLayoutCache::layoutsBuilt() - built, 16);
}

TEST(QuimbrelTextViewLayout, ASelectionToTheEndOfALongUnwrappedLineEndsWithItsText) {
    // A selection over the end of one piece into the next, up to the end of a line that has no line
    // break after it: nothing is selected past the text.
    const QString line = QString(3 * TextLayoutCache::kPiece + 10, QLatin1Char(u'7'));
    View v(line);
    v.view.setSelectedRange(line.size() - 200, 200);
    v.view.scrollRangeToVisible(line.size(), 0);
    const QImage picture = v.picture();
    const QRectF end = v.view.caretRect(line.size());
    const int x = int(end.right()) + 30, y = int(end.center().y());
    ASSERT_LT(x, picture.width());
    // As in the empty rows below the line.
    EXPECT_EQ(picture.pixel(x, y), picture.pixel(x, y + 3 * int(end.height())));
    EXPECT_NE(picture.pixel(int(end.left()) - 30, y),
              picture.pixel(int(end.left()) - 30, y + 3 * int(end.height())));
}

TEST(QuimbrelTextViewLayout, TabLinesStandAtTheTabStops) {
    View v(QStringLiteral("\tA"));
    tovtest::restyle(v.view, [](TextAppearance& look) {
        look.myBackgraundColor = Color(0xFFFFFF);
        look.myTabLinesColor = Color(0x00C000);
        look.myTabWidthBase = 1;
        look.myTabWidthCount = 2;
    });
    QImage plain = v.picture();
    EXPECT_EQ(QColor(plain.pixel(9, 250)), QColor(Qt::white)); // colour and width wait for the background
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myShowTabLines = true; });
    const QImage lines = v.picture();
    const double interval = v.view.drawing().tabInterval();
    const double offset = double(forPlefs::pMarginLR) + 5.0;
    EXPECT_DOUBLE_EQ(interval, TabStops::tabInterval(1, 2, v.view.appearance().myFont));
    for (int i = 0; i < 8; ++i) {
        const int x = int(std::floor(offset + i * interval));
        EXPECT_EQ(QColor(lines.pixel(x, 250)), QColor(0, 0xC0, 0)) << i;
        EXPECT_EQ(QColor(lines.pixel(x + int(interval / 2), 250)), QColor(Qt::white)) << i;
    }
    // The first tab stop is where the text after the tab starts.
    EXPECT_NEAR(v.view.caretRect(1).left(), offset + interval, 0.5);
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myShowTabLines = false; });
    EXPECT_EQ(QColor(v.picture().pixel(int(offset), 250)), QColor(Qt::white));
    // An interval below 1 with lines shown keeps the lines already drawn.
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myShowTabLines = true; });
    tovtest::restyle(v.view, [](TextAppearance& look) {
        look.myTabWidthCount = 0;
        look.myBackgraundColor = Color(0xFFFFFF);
    });
    EXPECT_EQ(QColor(v.picture().pixel(int(offset), 250)), QColor(0, 0xC0, 0));
}

TEST(QuimbrelTextViewLayout, InvisibleSubstitutesArePaintedInTheirColour) {
    View v(QStringLiteral(u"a\tb\u3000c\u00A0d\r\ne"));
    v.view.drawing().basicInvisible();
    tovtest::restyle(v.view, [](TextAppearance& look) {
        look.myInvisiblesColor = Color(0xFF0000);
        look.myShowInvisibles = false;
    });
    const QImage off = v.picture();
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myShowInvisibles = true; });
    const QImage on = v.picture();
    auto area = [&](qsizetype from, qsizetype to) {
        const QRectF a = v.view.caretRect(from), b = v.view.caretRect(to);
        return QRectF(a.topLeft(), QPointF(std::max(b.left(), a.left() + 6), a.bottom())).toAlignedRect();
    };
    EXPECT_GT(differingPixels(off, on, area(1, 2)), 5);                       // tab
    EXPECT_GT(differingPixels(off, on, area(3, 4)), 5);                       // ideographic space
    EXPECT_GT(differingPixels(off, on, area(5, 6)), 5);                       // no-break space
    EXPECT_GT(differingPixels(off, on, area(7, 7).adjusted(0, 0, 12, 0)), 5); // CR LF after the line
    EXPECT_EQ(differingPixels(off, on, area(0, 1)), 0);                       // the letter itself
    // The substitutes are drawn in the invisibles colour.
    bool red = false;
    const QRect tab = area(1, 2);
    for (int y = tab.top(); y <= tab.bottom() && !red; ++y)
        for (int x = tab.left(); x <= tab.right() && !red; ++x)
            red = QColor(on.pixel(x, y)).red() > 200 && QColor(on.pixel(x, y)).green() < 80;
    EXPECT_TRUE(red);
}

TEST(QuimbrelTextViewLayout, EveryFieldGivenIsWrittenIntoTheWorkingTheme) {
    QuimbrelTextView view{tovtest::installedAlerts()};
    Theme::ThemePtr sc = view.sc;
    // A picked font records its own name and size.
    const QFont picked = NSFont::getNSFont(QStringLiteral("DejaVu Sans Mono"), 15.0);
    Theme::ThemeClass expected = themetest::fullTheme();
    expected.FontName = NSFont::postScriptName(picked);
    expected.FontSize = 15.0;
    expected.LineSpacing = 6;
    expected.InvisiblesFontID = 3;
    tovtest::restyle(view, [&](TextAppearance& look) {
        look = TextAppearance::of(expected);
        look.setFont(picked);
    });
    EXPECT_EQ(themetest::values(*sc), themetest::values(expected));
    // The invisibles font follows the working theme's size, not the view's font.
    EXPECT_DOUBLE_EQ(view.drawing().invisibles().font.pixelSize(), 15.0);
    EXPECT_EQ(view.drawing().invisibles().font.family(), QStringLiteral("Noto Sans CJK JP"));
    // Row height grows by the line spacing.
    const double spaced = view.rowHeight();
    tovtest::restyle(view, [](TextAppearance& look) { look.myLineSpacing = 0; });
    EXPECT_DOUBLE_EQ(view.rowHeight() + 6.0, spaced);
    // The default paragraph style's line spacing is the same stored value, in sc too.
    view.drawing().setDefaultParagraphStyle(4, 30.0);
    EXPECT_EQ(view.appearance().myLineSpacing, 4);
    EXPECT_EQ(sc->LineSpacing, 4);
}

TEST(QuimbrelTextViewLayout, TheSystemSelectionColourTakesThePlaceOfTheSelectionColour) {
    View v(QStringLiteral("select me"));
    tovtest::restyle(v.view, [](TextAppearance& look) { look.mySelectedColor = Color(0xFF8000); });
    v.view.setSelectedRange(0, 6);
    const QPoint inside = v.view.caretRect(0).center().toPoint() + QPoint(3, 0);
    EXPECT_EQ(QColor(v.picture().pixel(inside)), QColor(0xFF, 0x80, 0x00));
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myUseSystemColor = true; });
    EXPECT_EQ(QColor(v.picture().pixel(inside)),
              QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    tovtest::restyle(v.view, [](TextAppearance& look) { look.myUseSystemColor = false; });
    EXPECT_EQ(QColor(v.picture().pixel(inside)), QColor(0xFF, 0x80, 0x00));
}

TEST(QuimbrelTextViewLayout, HighDpiPaintingFillsTheDevicePixels) {
    View v(QStringLiteral(u"日本語 high DPI"));
    QImage image(v.view.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    v.view.viewport()->render(&image);
    const QImage plain = v.picture();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 0) ++dark;
    int darkPlain = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qGray(plain.pixel(x, y)) < 100) ++darkPlain;
    EXPECT_GT(dark, 3 * darkPlain); // four device pixels for each pixel of ink, give or take
}

// Pictures for a person to look at: Japanese text with invisibles and tab lines in both themes.
TEST(QuimbrelTextViewLayout, PicturesInLightAndDarkThemes) {
    const QString text =
        QStringLiteral(u"吾輩は猫である。\t名前はまだ無い。\r\n"
                       u"\tどこで生れたか\u3000とんと見当がつかぬ。\n"
                       u"English and 日本語\tmixed, a no-break\u00A0space, a line separator\u2028here.\n"
                       u"\t\tIndented twice by tabs; the lines below run to the stops.\n"
                       u"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。吾輩はここで"
                       u"始めて人間というものを見た。");
    struct Look {
        const char* name;
        Color text, back, caret, select, invisibles, tabLines;
    };
    const Look looks[] = {
        {"light", Color(0x000000), Color(0xFFFFFF), Color(0x000000), Color(0x308CC6), Color(0xFF00FF),
         Color(0xEDEDED)},
        {"dark", Color(0xD4D4D4), Color(0x1E1E1E), Color(0xFFFFFF), Color(0x264F78), Color(0xB267E6),
         Color(0x2E2E2E)},
    };
    const QString folder = tovtest::controlPicturesFolder();
    for (const Look& look : looks) {
        View v(text, true, {560, 260});
        v.view.drawing().basicInvisible();
        tovtest::restyle(v.view, [&](TextAppearance& given) {
            given.setFont(NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12.0));
            given.myLineSpacing = 7;
            given.myInvisiblesFontID = 2;
            given.myTextColor = look.text;
            given.myInsertionPointColor = look.caret;
            given.mySelectedColor = look.select;
            given.myInvisiblesColor = look.invisibles;
            given.myTabLinesColor = look.tabLines;
            given.myTabWidthBase = 1;
            given.myTabWidthCount = 2;
            given.myShowInvisibles = true;
            given.myShowTabLines = true;
            given.myBackgraundColor = look.back;
        });
        v.view.setSelectedRange(4, 6);
        const QImage picture = v.view.grab().toImage();
        ASSERT_TRUE(picture.save(folder + QStringLiteral("/textview-%1.png").arg(QLatin1String(look.name))));
        EXPECT_EQ(QColor(picture.pixel(3, picture.height() - 30)), forNSColor::ColorToNSColor(look.back));
    }
}

TEST(QuimbrelTextViewLayout, MeasuringCorrectsEstimatesWithoutMovingTheView) {
    // Lines of very different lengths make the estimates wrong; measuring them in idle time fixes
    // the row count while the line at the top of the view stays where it is.
    const QString text = unevenLines(600);
    forPlefs::pNewDocPrioritizeReadingSpeed = true;
    View v(text, true);
    v.view.verticalScrollBar()->setValue(v.view.verticalScrollBar()->maximum() / 2);
    v.picture();
    const qsizetype top = v.view.positionAt(QPointF(30, 5));
    const qsizetype estimated = v.view.totalRows();
    EXPECT_FALSE(v.view.isMeasuringRows());
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(v.view.totalRows(), estimated); // estimates only, corrected where lines are shown

    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    v.view.basicSettings(); // now measuring in idle time
    ASSERT_TRUE(v.view.isMeasuringRows());
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    v.picture();
    EXPECT_EQ(v.view.positionAt(QPointF(30, 5)), top);
    EXPECT_NE(v.view.totalRows(), estimated);
    View measured(text, true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !measured.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    EXPECT_EQ(measured.view.totalRows(), v.view.totalRows());
    v.view.setSelectedRange(text.size(), 0);
    v.view.scrollRangeToVisible(text.size(), 0);
    EXPECT_EQ(v.view.verticalScrollBar()->value(), v.view.verticalScrollBar()->maximum());
}

TEST(QuimbrelTextViewLayout, MeasuringWaitsWhileKeysComeAndThenEnds) {
    // A short first line to type in, then lines whose estimated rows are wrong, so that each slice
    // of idle measuring changes the count.
    const QString text = QStringLiteral("x\n") + unevenLines(4000);
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View measured(text, true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !measured.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";

    View v(QString(), true);
    v.view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the width stays, as in a window
    QCoreApplication::processEvents();
    v.view.setString(text);
    v.picture(); // the lines in view are laid out, so their rows are known
    ASSERT_TRUE(v.view.isMeasuringRows());
    const qsizetype estimated = v.view.totalRows();
    ASSERT_NE(estimated, measured.view.totalRows());
    struct Input {
        const char* name;
        std::function<void()> send;
    };
    const Input inputs[] = {
        {"a caret key", [&] { QTest::keyClick(&v.view, Qt::Key_Right); }},
        {"an input method's text",
         [&] {
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral(u"あ"));
             QCoreApplication::sendEvent(&v.view, &commit);
         }},
    };
    // A pause longer than any test, so that however slow the machine no slice is due before the
    // rows are looked at: a slice that comes anyway does not wait for the keys.
    v.view.setMeasurePauseMs(3'600'000);
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        const qsizetype before = v.view.totalRows();
        input.send();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(v.view.isMeasuringRows());
        EXPECT_EQ(v.view.totalRows(), before);
    }
    EXPECT_EQ(v.view.totalRows(), estimated);
    // Once the keys stop (after one more key with the usual pause), measuring goes on to the end.
    v.view.setMeasurePauseMs(500);
    QTest::keyClick(&v.view, Qt::Key_Left);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not go on after the keys";
    EXPECT_EQ(v.view.totalRows(), measured.view.totalRows());
}

TEST(QuimbrelTextViewLayout, MeasuringWaitsWhileLongWorkHoldsTheProgramAndThenEnds) {
    // A command that holds the program (an undo, a save) runs the event loop to repaint its window:
    // no slice of idle measuring comes then, and measuring ends once the command has.
    const QString text = unevenLines(4000);
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View measured(text, true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !measured.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";

    View v(QString(), true);
    v.view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the width stays, as in a window
    QCoreApplication::processEvents();
    v.view.setString(text);
    v.picture();
    ASSERT_TRUE(v.view.isMeasuringRows());
    {
        LongWork::Unshown host;
        const LongWork::Scope work(host, QStringLiteral("work"), false);
        const qsizetype before = v.view.totalRows();
        ASSERT_NE(before, measured.view.totalRows());
        // Long enough for the timer that looks again to come several times.
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(100))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(v.view.isMeasuringRows());
        EXPECT_EQ(v.view.totalRows(), before);
    }
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not go on after the work";
    EXPECT_EQ(v.view.totalRows(), measured.view.totalRows());
}

TEST(QuimbrelTextViewLayout, KeysInALongLineLeaveItsRestToIdleMeasuring) {
    // Digits many pieces long: a key near the start splits the line again only where it is
    // shown, and the rest is measured once the keys pause, to the rows a fresh view measures.
    QString digits;
    QRandomGenerator random(11);
    while (digits.size() < 24 * TextLayoutCache::kPiece)
        digits += QChar(u'0' + char16_t(random.bounded(10)));
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View v(digits + QStringLiteral("\nend"), true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    v.view.setSelectedRange(5, 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&v.view, Qt::Key_7);
    EXPECT_TRUE(v.view.isMeasuringRows());
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    View measured(v.view.copyOfWholeText(), true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !measured.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    EXPECT_EQ(v.view.totalRows(), measured.view.totalRows());
    EXPECT_EQ(v.view.copyOfWholeText().left(9), digits.left(5) + QStringLiteral("777") + digits.at(5));
}

TEST(QuimbrelTextViewLayout, AKeyInALongLineAtRestLeavesMeasuringToTheNextPause) {
    // Digits with a joiner now and then, which the row counter leaves to QTextLayout, so that every
    // piece measured is a layout built; a digit typed shifts every row after it, so the rows never
    // meet those of before. After a key typed once measuring had ended, nothing is laid out beyond
    // what is shown until the keys pause.
    const QString line = QString(QStringLiteral("0123456789").repeated(6) + QChar(0x200D))
                             .repeated(8 * TextLayoutCache::kPiece / 61);
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View v(line + QStringLiteral("\nend"), true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    v.view.setMeasurePauseMs(3'600'000);
    v.view.setSelectedRange(3, 0);
    QTest::keyClick(&v.view, Qt::Key_7);
    v.picture();
    const qint64 built = TextLayoutCache::layoutsBuilt();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(v.view.isMeasuringRows());
    EXPECT_EQ(TextLayoutCache::layoutsBuilt(), built);
    v.view.setMeasurePauseMs(500);
    QTest::keyClick(&v.view, Qt::Key_7);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not go on after the keys";
    EXPECT_GT(TextLayoutCache::layoutsBuilt(), built);
}

TEST(QuimbrelTextViewLayout, AKeyInALongLineOfWordsRepaintsOnlyTheRowsItChanges) {
    // Words many pieces long: a key near the start changes a row or two, and the rows below them,
    // not painted again, show what a whole repaint shows.
    QString words;
    QRandomGenerator random(5);
    while (words.size() < 12 * TextLayoutCache::kPiece)
        words += QStringLiteral("word%1 ").arg(random.bounded(1000));
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View v(words + QStringLiteral("\nend"), true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    // The first key after a rest splits the line again in smaller pieces than idle measuring does:
    // it repaints the view; from the next on the pieces meet those of before.
    v.view.setSelectedRange(10, 0);
    QTest::keyClick(&v.view, Qt::Key_X);
    v.view.viewport()->repaint();
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    v.view.viewport()->installEventFilter(&painted);
    QTest::keyClick(&v.view, Qt::Key_X);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !painted.region.isEmpty(); }, tovtest::kPatientMs))
        << "the key is not painted";
    v.view.viewport()->removeEventFilter(&painted);
    const QRectF caret = v.view.caretRect(12);
    EXPECT_LE(painted.region.boundingRect().bottom(), caret.bottom() + 5 * v.view.rowHeight());

    const auto shown = [&] {
        const QPoint at = v.view.viewport()->mapTo(&v.view, QPoint(0, int(caret.bottom()) + 2));
        return v.view.screen()
            ->grabWindow(v.view.winId(), at.x(), at.y(), v.view.viewport()->width(),
                         v.view.viewport()->height() - int(caret.bottom()) - 2)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage afterKey = shown();
    ASSERT_FALSE(afterKey.isNull());
    EXPECT_GT(differingPixels(afterKey, QImage(afterKey.size(), afterKey.format()), afterKey.rect()), 0)
        << "no text below the caret's row";
    v.view.viewport()->repaint();
    EXPECT_EQ(differingPixels(afterKey, shown(), afterKey.rect()), 0);
}

TEST(QuimbrelTextViewLayout, AnEditOutOfViewAfterMeasuringHasEndedIsMeasured) {
    // Lines whose estimated rows are wrong, measured to the end; then a long line is put in far below
    // the view, as a paste there does, and its rows are an estimate until measuring takes it again.
    const QString text = unevenLines(600);
    forPlefs::pNewDocPrioritizeReadingSpeed = false;
    View v(text, true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !v.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    const qsizetype at = v.view.model()->lineStart(501);
    v.view.model()->replace(at, 0, QStringLiteral(u"日本語").repeated(60) + QStringLiteral("\n"));
    View measured(v.view.model()->text(), true);
    ASSERT_TRUE(tovtest::waitUntil([&] { return !measured.view.isMeasuringRows(); }, tovtest::kPatientMs))
        << "measuring does not end";
    EXPECT_TRUE(tovtest::waitUntil([&] { return v.view.totalRows() == measured.view.totalRows(); },
                                   tovtest::kPatientMs))
        << v.view.totalRows() << " rows where a fresh measuring gives " << measured.view.totalRows();
}

TEST(QuimbrelTextViewLayout, WheelPagesAndTheFindIndicator) {
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    View v(text);
    QScrollBar* bar = v.view.verticalScrollBar();
    QWheelEvent wheel(QPointF(50, 50), v.view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(v.view.viewport(), &wheel);
    EXPECT_EQ(bar->value(), int(std::lround(3 * v.view.rowHeight())));
    v.view.setSelectedRange(0, 0);
    QTest::keyClick(&v.view, Qt::Key_PageDown);
    const int rowsPerPage = int(v.view.viewport()->height() / v.view.rowHeight()) - 1;
    EXPECT_EQ(v.view.model()->lineOf(v.view.selectedRange().start), rowsPerPage);
    QTest::keyClick(&v.view, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(v.view.selectedRange(), (TextRange{0, v.view.model()->lineStart(rowsPerPage)}));

    const qsizetype found = v.view.model()->lineStart(250);
    v.view.showFindIndicatorForRange(found, 8);
    const QImage picture = v.picture();
    const QPoint inside = v.view.caretRect(found + 2).center().toPoint() + QPoint(1, 0);
    ASSERT_TRUE(v.view.viewport()->rect().contains(inside));
    EXPECT_EQ(QColor(picture.pixel(inside)).blue() < 100, true); // the highlight is yellow
}
