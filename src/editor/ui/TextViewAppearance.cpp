// The text view's appearance part: giving it an appearance, and what is drawn from it.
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
#include <utility>

// Starts from a fixed 12-point font and red substitutes whose font name and switch come from the
// default appearance; `sc` is left alone until working() needs it.
TextViewAppearance::TextViewAppearance(Theme::ThemePtr& sc, Host& host, const QColor& selectedBackground)
    : sc_(sc), host_(host) {
    viewFont_ = NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12.0);
    invisibles_ = Invisible::makeNewNSLayoutManager();
    invisibles_.font = NSFont::getNSFont(given_.substituteFontName(), PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = given_.myShowInvisibles;
    selectedBackground_ = selectedBackground;
}

// sc_ is a reference to the view's pointer, so the theme made here becomes the view's own working
// copy.
Theme::ThemeClass& TextViewAppearance::working() {
    if (!sc_) sc_ = std::make_shared<Theme::ThemeClass>(); // a window that has not given one yet
    return *sc_;
}

// Unlike give(), this switches the substitutes on whatever the given appearance says, and a fresh
// manager drops a substitutes colour given before; the font is sized from the present view font.
void TextViewAppearance::basicInvisible() {
    Invisible::makeMappingDictionary(host_.alertSink());
    for (int n = 1; n <= 5; ++n)
        Invisible::FontActivateLocal(QStringLiteral("Invisibles%1-R").arg(n));
    invisibles_ = Invisible::makeNewNSLayoutManager();
    invisibles_.font = NSFont::getNSFont(given_.substituteFontName(), PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = true;
    host_.repaint();
}

// A drawn tab interval of 0 tells the painter to draw a plain background.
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

// ---- Giving an appearance ---------------------------------------------------------------------

void TextViewAppearance::give(const TextAppearance& next) {
    // given_ takes `next` before any step, because every apply step reads given_; `was` is kept
    // only to tell which fields changed.
    const TextAppearance was = std::exchange(given_, next);
    next.writeTo(working());
    // Also true on the first call (fontGiven_ false), so the first appearance given always applies
    // its font, tab stops and background.
    const bool tabGroupDue =
        !fontGiven_ || was.myFont != next.myFont || was.myFontName != next.myFontName ||
        was.myFontSize != next.myFontSize || was.myBackgraundColor != next.myBackgraundColor ||
        was.myTabWidthBase != next.myTabWidthBase || was.myTabWidthCount != next.myTabWidthCount ||
        was.myTabLinesColor != next.myTabLinesColor;
    if (tabGroupDue) applyFont();
    if (was.myLineSpacing != next.myLineSpacing) applyLineSpacing();
    if (was.myTextColor != next.myTextColor) applyTextColor();
    // The caret colour is set on every call, changed or not.
    caretColor_ = forNSColor::ColorToNSColor(next.myInsertionPointColor);
    host_.repaint();
    if (was.myInvisiblesColor != next.myInvisiblesColor)
        invisibles_.color = forNSColor::ColorToNSColor(next.myInvisiblesColor);
    if (was.myShowInvisibles != next.myShowInvisibles) {
        invisibles_.show = next.myShowInvisibles;
        host_.repaint();
    }
    if (was.myShowTabLines != next.myShowTabLines) applyBackground();
    if (was.myInvisiblesFontID != next.myInvisiblesFontID) applyInvisiblesFont();
    // The background draws the tab lines from the tab width and the font set by now.
    if (tabGroupDue) applyBackground();
    applySelectedColor();
}

// The substitutes are sized from the given font's point size here, while applyInvisiblesFont uses
// the theme's font size.
void TextViewAppearance::applyFont() {
    fontGiven_ = true;
    invisibles_.font = NSFont::getNSFont(given_.substituteFontName(), PointSize::of(given_.myFont));
    viewFont_ = given_.myFont;
    host_.relayout();
}

// A first call with no paragraph style yet starts the tab interval at 28; the font and the text
// colour are applied again after the relayout.
void TextViewAppearance::applyLineSpacing() {
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
    }
    host_.relayout();
    if (fontGiven_) applyFont();
    applyTextColor();
    host_.repaint();
}

void TextViewAppearance::applyTextColor() {
    textColor_ = forNSColor::ColorToNSColor(given_.myTextColor);
    host_.repaint();
}

// The substitutes take the working theme's font size, not the drawn font's.
void TextViewAppearance::applyInvisiblesFont() {
    invisibles_.font = NSFont::getNSFont(given_.substituteFontName(), given_.myFontSize);
    host_.repaint();
}

// With tab lines off the background is set here and the drawn interval cleared; with them on,
// drawTabLine set both through applyTabWidth.
void TextViewAppearance::applyBackground() {
    applyTabWidth();
    if (!given_.myShowTabLines) {
        background_ = forNSColor::ColorToNSColor(given_.myBackgraundColor);
        drawnTabInterval_ = 0.0;
    }
    host_.repaint();
}

// Before any font was given the interval is measured with the view font; the interval is stored
// even when no tab lines are drawn.
void TextViewAppearance::applyTabWidth() {
    const QFont measured = fontGiven_ ? given_.myFont : viewFont_;
    const double interval = TabStops::tabInterval(given_.myTabWidthBase, given_.myTabWidthCount, measured);
    if (given_.myShowTabLines) drawTabLine(interval);
    hasParagraphStyle_ = true;
    tabInterval_ = interval;
    if (fontGiven_) viewFont_ = given_.myFont;
    applyTextColor();
    host_.turnOff();
    host_.repaint();
}

// An interval below 1 leaves the lines drawn before.
void TextViewAppearance::drawTabLine(double interval) {
    // Written as a negation so a NaN interval is also rejected.
    if (!(interval >= 1.0)) return;
    drawnTabInterval_ = TabStops::boundedInterval(interval);
    // The lines start 5 units inside the view's left and right margin.
    drawnTabOffset_ = 5.0 + LayoutLimits::margin(forPlefs::pMarginLR);
    background_ = forNSColor::ColorToNSColor(given_.myBackgraundColor);
    tabLinesColorDrawn_ = forNSColor::ColorToNSColor(given_.myTabLinesColor);
    host_.repaint();
}

// Applied on every give, so a changed system highlight colour is picked up by the next one.
void TextViewAppearance::applySelectedColor() {
    selectedBackground_ = given_.myUseSystemColor
                              ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                              : forNSColor::ColorToNSColor(given_.mySelectedColor);
    host_.repaint();
}

// ---- Tab stops ---------------------------------------------------------------------------------

void TextViewAppearance::setUnlimitedTabStops() {
    // Only the first time without a paragraph style: tab interval 28 and line spacing 0 are set in
    // the given appearance, not in `sc`.
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
        given_.myLineSpacing = 0;
    }
    host_.relayout();
}

std::vector<double> TextViewAppearance::tabLinePositions(double limit) const {
    return TabStops::tabLinePositions(drawnTabInterval_, drawnTabOffset_, limit);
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
    // The line spacing is the given appearance's: sc holds the same value, as giving one keeps it.
    given_.myLineSpacing = lineSpacing;
    working().LineSpacing = lineSpacing;
    tabInterval_ = tabInterval;
    host_.relayout();
    host_.repaint();
}

void TextViewAppearance::setSelectedTextBackground(const QColor& color) {
    selectedBackground_ = color;
    host_.repaint();
}

// Ascent and descent are the larger of the view font's and a Japanese family's at the same point
// size (12 when that size is not positive), rounded up, so a row keeps one height whether or not
// it holds Japanese text.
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
    config.rowHeight = ascent + descent + LayoutLimits::lineSpacing(given_.myLineSpacing);
    // A tab interval of 0 would give Qt's own default; a tab then advances by one space.
    config.tabDistance = tabInterval_ >= 1.0 ? TabStops::boundedInterval(tabInterval_)
                                             : std::max(1.0, metrics.horizontalAdvance(QChar(u' ')));
    const QString sample =
        QStringLiteral(u"The quick brown fox jumps over the lazy dog. これは日本語の文章です。");
    // The average advance over a sample of Latin and Japanese text, at least 1.
    config.charWidth = std::max(1.0, metrics.horizontalAdvance(sample) / double(sample.size()));
    config.wrapWidth = wrapWidth;
    config.measureAll = measureAll;
    return config;
}
