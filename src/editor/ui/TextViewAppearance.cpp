// The text view's look: the appearance properties with the theme copy they write, and what is drawn.
#include "editor/ui/TextViewAppearance.h"

#include "editor/InvisibleMapping.h"
#include "editor/LayoutLimits.h"
#include "shared/forPlefs.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "text/TabStops.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>

#include <algorithm>
#include <cmath>

TextViewAppearance::TextViewAppearance(Theme::ThemePtr& sc, Host& host, const QColor& selectedBackground)
    : sc_(sc), host_(host) {
    viewFont_ = NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12.0);
    invisibles_ = Invisible::makeNewNSLayoutManager();
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = mmyShowInvisibles1;
    selectedBackground_ = selectedBackground;
}

Theme::ThemeClass& TextViewAppearance::working() {
    if (!sc_) sc_ = std::make_shared<Theme::ThemeClass>(); // a window that has not given one yet
    return *sc_;
}

void TextViewAppearance::basicInvisible() {
    Invisible::makeMappingDictionary();
    for (int n = 1; n <= 5; ++n)
        Invisible::FontActivateLocal(QStringLiteral("Invisibles%1-R").arg(n));
    invisibles_ = Invisible::makeNewNSLayoutManager();
    substituteFontName_ = QStringLiteral("Invisibles1-R");
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = true;
    host_.repaint();
}

TextViewPaintState TextViewAppearance::paintColours() const {
    TextViewPaintState state;
    state.drawsBackground = drawsBackground_;
    state.background = background_;
    state.tabLineInterval = drawnTabInterval_;
    state.tabLineOffset = drawnTabOffset_;
    state.tabLinesColor = tabLinesColorDrawn_;
    state.textColor = textColor_;
    state.selectionColor = selectedBackground_;
    return state;
}

// ---- Tab stops ---------------------------------------------------------------------------------

void TextViewAppearance::setUnlimitedTabStops() {
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
        mmyLineSpacing = 0;
    }
    host_.relayout();
}

void TextViewAppearance::setMyTabWidth(qint64 base, qint64 count) {
    setMyTabWidthBase(base);
    setMyTabWidthCount(count);
    const QFont measured = fontSet_ ? mmyFont : viewFont_;
    const double interval = TabStops::tabInterval(base, count, measured);
    if (mmyShowTabLines) drawTabLine(interval);
    hasParagraphStyle_ = true;
    tabInterval_ = interval;
    if (fontSet_) viewFont_ = mmyFont;
    setMyTextColor(mmyTextColor);
    host_.turnOff();
    host_.repaint();
}

void TextViewAppearance::updateMyTabWidth() {
    setMyTabWidth(mmyTabWidthBase, mmyTabWidthCount);
}

void TextViewAppearance::drawTabLine(double interval) {
    if (!(interval >= 1.0)) return;
    drawnTabInterval_ = TabStops::boundedInterval(interval);
    drawnTabOffset_ = 5.0 + LayoutLimits::margin(forPlefs::pMarginLR);
    background_ = forNSColor::ColorToNSColor(mmyBackgraundColor);
    tabLinesColorDrawn_ = forNSColor::ColorToNSColor(mmyTabLinesColor);
    host_.repaint();
}

std::vector<double> TextViewAppearance::tabLinePositions(double limit) const {
    return TabStops::tabLinePositions(drawnTabInterval_, drawnTabOffset_, limit);
}

// ---- Appearance properties ---------------------------------------------------------------------

void TextViewAppearance::setMyFont(const QFont& font) {
    const QString name = NSFont::postScriptName(font);
    applyMyFont(font, name.isEmpty() ? font.family() : name, PointSize::of(font));
}

void TextViewAppearance::setMyFont(const QString& name, double size) {
    applyMyFont(NSFont::getNSFont(name, size), name, size);
}

void TextViewAppearance::applyMyFont(const QFont& font, const QString& name, double size) {
    mmyFont = font;
    mmyFontName = name;
    mmyFontSize = size;
    fontSet_ = true;
    working().FontName = name;
    working().FontSize = size;
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(font));
    viewFont_ = font;
    host_.relayout();
}

void TextViewAppearance::setMyLineSpacing(qint64 spacing) {
    mmyLineSpacing = spacing;
    working().LineSpacing = spacing;
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
    }
    host_.relayout();
    if (fontSet_) applyMyFont(mmyFont, mmyFontName, mmyFontSize);
    setMyTextColor(mmyTextColor);
    host_.repaint();
}

void TextViewAppearance::setMyTextColor(Color color) {
    mmyTextColor = color;
    working().TextColor = color;
    textColor_ = forNSColor::ColorToNSColor(color);
    host_.repaint();
}

void TextViewAppearance::setMyBackgraundColor(Color color) {
    mmyBackgraundColor = color;
    working().BackColor = color;
    updateMyTabWidth();
    if (!mmyShowTabLines) {
        background_ = forNSColor::ColorToNSColor(color);
        drawnTabInterval_ = 0.0;
    }
    host_.repaint();
}

void TextViewAppearance::setMyInsertionPointColor(Color color) {
    mmyInsertionPointColor = color;
    working().InsertionPointColor = color;
    caretColor_ = forNSColor::ColorToNSColor(color);
    host_.repaint();
}

void TextViewAppearance::setMyInvisiblesColor(Color color) {
    mmyInvisiblesColor = color;
    working().InvisiblesColor = color;
    invisibles_.color = forNSColor::ColorToNSColor(color);
}

void TextViewAppearance::setMySelectedColor(Color color) {
    mmySelectedColor = color;
    working().SelectColor = color;
    selectedBackground_ = mmyUseSystemColor
                              ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                              : forNSColor::ColorToNSColor(color);
    host_.repaint();
}

void TextViewAppearance::setMyTabLinesColor(Color color) {
    mmyTabLinesColor = color;
    working().TabLinesColor = color;
}

void TextViewAppearance::setMyUseSystemColor(bool use) {
    mmyUseSystemColor = use;
    working().SelectColorUseSystem = use;
}

void TextViewAppearance::setMyShowInvisibles(bool show) {
    mmyShowInvisibles1 = show;
    working().ShowInvisibles = show;
    invisibles_.show = show;
    host_.repaint();
}

void TextViewAppearance::setMyShowTabLines(bool show) {
    mmyShowTabLines = show;
    working().ShowTabLines = show;
    setMyBackgraundColor(mmyBackgraundColor);
}

void TextViewAppearance::setMyTabWidthBase(qint64 base) {
    mmyTabWidthBase = base;
    working().TabWidthBase = base;
}

void TextViewAppearance::setMyTabWidthCount(qint64 count) {
    mmyTabWidthCount = count;
    working().TabWidthCount = count;
}

void TextViewAppearance::setMyInvisiblesFontID(qint64 id) {
    mmyInvisiblesFontID = id;
    working().InvisiblesFontID = id;
    substituteFontName_ = QStringLiteral("Invisibles%1-R").arg(id);
    invisibles_.font = NSFont::getNSFont(substituteFontName_, working().FontSize);
    host_.repaint();
}

// ---- Plain settings ----------------------------------------------------------------------------

void TextViewAppearance::setTextFont(const QFont& font) {
    viewFont_ = font;
    host_.relayout();
    host_.repaint();
}

void TextViewAppearance::setTextColor(const QColor& color) {
    textColor_ = color;
    host_.repaint();
}

void TextViewAppearance::setBackgroundColor(const QColor& color) {
    background_ = color;
    host_.repaint();
}

void TextViewAppearance::setInsertionPointColor(const QColor& color) {
    caretColor_ = color;
    host_.repaint();
}

void TextViewAppearance::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    host_.repaint();
}

void TextViewAppearance::setDefaultParagraphStyle(qint64 lineSpacing, double tabInterval) {
    hasParagraphStyle_ = true;
    // The stored line spacing is myLineSpacing's: sc holds the same value, as every setter keeps it.
    mmyLineSpacing = lineSpacing;
    working().LineSpacing = lineSpacing;
    tabInterval_ = tabInterval;
    host_.relayout();
    host_.repaint();
}

void TextViewAppearance::setSelectedTextBackground(const QColor& color) {
    selectedBackground_ = color;
    host_.repaint();
}

LayoutConfig TextViewAppearance::layoutConfig(bool kerningOff, double wrapWidth, bool measureAll) const {
    LayoutConfig config;
    const QFont font = kerningOff ? NSFont::withoutKerningAndLigatures(viewFont_) : viewFont_;
    config.font = font;
    const QFontMetricsF metrics(font);
    QFont japanese(NSFont::japaneseFamily());
    const double points = NSFont::boundedPointSize(PointSize::of(font));
    PointSize::apply(japanese, points > 0 ? points : 12.0);
    const QFontMetricsF japaneseMetrics(japanese);
    const double ascent = std::ceil(std::max(metrics.ascent(), japaneseMetrics.ascent()));
    const double descent = std::ceil(std::max(metrics.descent(), japaneseMetrics.descent()));
    config.ascent = ascent;
    config.rowHeight = ascent + descent + LayoutLimits::lineSpacing(mmyLineSpacing);
    // A tab interval of 0 would give Qt's own default; a tab then advances by one space.
    config.tabDistance = tabInterval_ >= 1.0 ? TabStops::boundedInterval(tabInterval_)
                                             : std::max(1.0, metrics.horizontalAdvance(QChar(u' ')));
    const QString sample =
        QStringLiteral(u"The quick brown fox jumps over the lazy dog. これは日本語の文章です。");
    config.charWidth = std::max(1.0, metrics.horizontalAdvance(sample) / double(sample.size()));
    config.wrapWidth = wrapWidth;
    config.measureAll = measureAll;
    return config;
}
