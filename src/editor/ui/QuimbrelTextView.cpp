// The document's text view: set-up, appearance properties, tab stops and the public editing API.
#include "editor/ui/QuimbrelTextView.h"

#include "editor/InvisibleMapping.h"
#include "editor/LayoutLimits.h"
#include "editor/ui/TextNavigation.h"
#include "shared/forPlefs.h"
#include "shared/ui/EditedMark.h"
#include "text/NSFont.h"
#include "text/PointSize.h"
#include "text/TabStops.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

class QuimbrelTextView::ControllerView final : public TextViewController::View {
public:
    explicit ControllerView(QuimbrelTextView& view) : view_(view) {}

    QRectF caretRectAt(qsizetype pos) override { return view_.caretRect(pos); }
    LayoutRow rowAt(qsizetype pos) override { return view_.rowOf(pos); }
    qsizetype positionInRowAt(const LayoutRow& row, double viewportX) override {
        return view_.positionInRow(row, viewportX);
    }
    qsizetype startOfRow(qsizetype pos) override { return view_.rowStart(pos); }
    qsizetype endOfRow(qsizetype pos) override { return view_.rowEnd(pos); }
    double horizontalOffset() const override { return view_.hOffset_; }
    int pageRows() const override {
        return std::max(1, int(view_.viewport()->height() / view_.rowHeight()) - 1);
    }
    void scrollRows(int rows) override { view_.scrollByPixels(rows * view_.rowHeight()); }
    void selectionChanged(qsizetype low, qsizetype high, bool notify) override {
        view_.updateRows(low, high);
        if (view_.hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
        if (notify) view_.Event_textViewDidChangeSelection();
    }
    void caretMoved() override {
        view_.ensureCaretVisible();
        view_.resetCaretBlink();
    }

private:
    QuimbrelTextView& view_;
};

QuimbrelTextView::QuimbrelTextView(QWidget* parent)
    : QAbstractScrollArea(parent), model_(new TextModel(this)), cache_(*model_),
      controllerView_(std::make_unique<ControllerView>(*this)),
      controller_(*model_, cache_, *controllerView_) {
    sc = std::make_shared<Theme::ThemeClass>();
    insetLR_ = LayoutLimits::margin(forPlefs::pMarginLR);
    insetTB_ = LayoutLimits::margin(forPlefs::pMarginTB);
    anchor_.pixel = -insetTB_;
    viewFont_ = NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12.0);
    invisibles_ = Invisible::makeNewNSLayoutManager();
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = mmyShowInvisibles1;
    selectedBackground_ = palette().color(QPalette::Highlight);

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(model_, &TextModel::linesChanged, this, &QuimbrelTextView::onLinesChanged);
    connect(model_, &TextModel::contentsChanged, this, &QuimbrelTextView::onContentsChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScrollBars_) return;
        setScrollY(double(value) * scrollUnit_);
        updateScrollBars();
        viewport()->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScrollBars_) return;
        hOffset_ = value;
        viewport()->update();
        compositionMoved();
    });
    relayout();
}

QuimbrelTextView::~QuimbrelTextView() = default;

// ---- Set-up -----------------------------------------------------------------------------------

void QuimbrelTextView::basicSettings() {
    measureAll_ = !forPlefs::pNewDocPrioritizeReadingSpeed;
    setUnlimitedTabStops();
    kerningOff_ = true; // kerning and ligatures off
    insetLR_ = LayoutLimits::margin(forPlefs::pMarginLR);
    insetTB_ = LayoutLimits::margin(forPlefs::pMarginTB);
    relayout();
}

void QuimbrelTextView::basicInvisible() {
    Invisible::makeMappingDictionary();
    for (int n = 1; n <= 5; ++n)
        Invisible::FontActivateLocal(QStringLiteral("Invisibles%1-R").arg(n));
    invisibles_ = Invisible::makeNewNSLayoutManager();
    substituteFontName_ = QStringLiteral("Invisibles1-R");
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(viewFont_));
    invisibles_.color = Qt::red;
    invisibles_.show = true;
    viewport()->update();
}

void QuimbrelTextView::update() {
    viewport()->update();
}

void QuimbrelTextView::turnOff() {
    kerningOff_ = true;
    relayout();
}

void QuimbrelTextView::setLineWrap(bool wrap) {
    if (wrap_ == wrap) return;
    wrap_ = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    hOffset_ = 0.0;
    relayout();
    scrollRangeToVisible(controller_.caret(), 0);
    update();
}

void QuimbrelTextView::setAllowsNonContiguousLayout(bool allow) {
    if (measureAll_ == !allow) return;
    measureAll_ = !allow;
    relayout();
}

void QuimbrelTextView::setSelectedTextBackground(const QColor& color) {
    selectedBackground_ = color;
    update();
}

// ---- Tab stops ---------------------------------------------------------------------------------

void QuimbrelTextView::setUnlimitedTabStops() {
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
        mmyLineSpacing = 0;
    }
    relayout();
}

void QuimbrelTextView::setMyTabWidth(qint64 base, qint64 count) {
    setMyTabWidthBase(base);
    setMyTabWidthCount(count);
    const QFont measured = fontSet_ ? mmyFont : viewFont_;
    const double interval = TabStops::tabInterval(base, count, measured);
    if (mmyShowTabLines) drawTabLine(interval);
    hasParagraphStyle_ = true;
    tabInterval_ = interval;
    if (fontSet_) viewFont_ = mmyFont;
    setMyTextColor(mmyTextColor);
    turnOff();
    update();
}

void QuimbrelTextView::updateMyTabWidth() {
    setMyTabWidth(mmyTabWidthBase, mmyTabWidthCount);
}

void QuimbrelTextView::drawTabLine(double interval) {
    if (!(interval >= 1.0)) return;
    drawnTabInterval_ = TabStops::boundedInterval(interval);
    drawnTabOffset_ = 5.0 + LayoutLimits::margin(forPlefs::pMarginLR);
    background_ = forNSColor::ColorToNSColor(mmyBackgraundColor);
    tabLinesColorDrawn_ = forNSColor::ColorToNSColor(mmyTabLinesColor);
    update();
}

std::vector<double> QuimbrelTextView::tabLinePositions() const {
    return TabStops::tabLinePositions(drawnTabInterval_, drawnTabOffset_, hOffset_ + viewport()->width());
}

// ---- Appearance properties ---------------------------------------------------------------------

void QuimbrelTextView::setMyFont(const QFont& font) {
    const QString name = NSFont::postScriptName(font);
    applyMyFont(font, name.isEmpty() ? font.family() : name, PointSize::of(font));
}

void QuimbrelTextView::setMyFont(const QString& name, double size) {
    applyMyFont(NSFont::getNSFont(name, size), name, size);
}

void QuimbrelTextView::applyMyFont(const QFont& font, const QString& name, double size) {
    mmyFont = font;
    mmyFontName = name;
    mmyFontSize = size;
    fontSet_ = true;
    working().FontName = name;
    working().FontSize = size;
    invisibles_.font = NSFont::getNSFont(substituteFontName_, PointSize::of(font));
    viewFont_ = font;
    relayout();
}

void QuimbrelTextView::setMyLineSpacing(qint64 spacing) {
    mmyLineSpacing = spacing;
    working().LineSpacing = spacing;
    if (!hasParagraphStyle_) {
        hasParagraphStyle_ = true;
        tabInterval_ = 28.0;
    }
    relayout();
    if (fontSet_) applyMyFont(mmyFont, mmyFontName, mmyFontSize);
    setMyTextColor(mmyTextColor);
    update();
}

void QuimbrelTextView::setMyTextColor(Color color) {
    mmyTextColor = color;
    working().TextColor = color;
    textColor_ = forNSColor::ColorToNSColor(color);
    update();
}

void QuimbrelTextView::setMyBackgraundColor(Color color) {
    mmyBackgraundColor = color;
    working().BackColor = color;
    updateMyTabWidth();
    if (!mmyShowTabLines) {
        background_ = forNSColor::ColorToNSColor(color);
        drawnTabInterval_ = 0.0;
    }
    update();
}

void QuimbrelTextView::setMyInsertionPointColor(Color color) {
    mmyInsertionPointColor = color;
    working().InsertionPointColor = color;
    caretColor_ = forNSColor::ColorToNSColor(color);
    update();
}

void QuimbrelTextView::setMyInvisiblesColor(Color color) {
    mmyInvisiblesColor = color;
    working().InvisiblesColor = color;
    invisibles_.color = forNSColor::ColorToNSColor(color);
}

void QuimbrelTextView::setMySelectedColor(Color color) {
    mmySelectedColor = color;
    working().SelectColor = color;
    selectedBackground_ = mmyUseSystemColor
                              ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                              : forNSColor::ColorToNSColor(color);
    update();
}

void QuimbrelTextView::setMyTabLinesColor(Color color) {
    mmyTabLinesColor = color;
    working().TabLinesColor = color;
}

void QuimbrelTextView::setMyUseSystemColor(bool use) {
    mmyUseSystemColor = use;
    working().SelectColorUseSystem = use;
}

void QuimbrelTextView::setMyShowInvisibles(bool show) {
    mmyShowInvisibles1 = show;
    working().ShowInvisibles = show;
    invisibles_.show = show;
    update();
}

void QuimbrelTextView::setMyShowTabLines(bool show) {
    mmyShowTabLines = show;
    working().ShowTabLines = show;
    setMyBackgraundColor(mmyBackgraundColor);
}

void QuimbrelTextView::setMyTabWidthBase(qint64 base) {
    mmyTabWidthBase = base;
    working().TabWidthBase = base;
}

void QuimbrelTextView::setMyTabWidthCount(qint64 count) {
    mmyTabWidthCount = count;
    working().TabWidthCount = count;
}

void QuimbrelTextView::setMyInvisiblesFontID(qint64 id) {
    mmyInvisiblesFontID = id;
    working().InvisiblesFontID = id;
    substituteFontName_ = QStringLiteral("Invisibles%1-R").arg(id);
    invisibles_.font = NSFont::getNSFont(substituteFontName_, working().FontSize);
    update();
}

// ---- Plain settings ----------------------------------------------------------------------------

void QuimbrelTextView::setTextFont(const QFont& font) {
    viewFont_ = font;
    relayout();
    update();
}

void QuimbrelTextView::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void QuimbrelTextView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void QuimbrelTextView::setInsertionPointColor(const QColor& color) {
    caretColor_ = color;
    update();
}

void QuimbrelTextView::setTextContainerInset(double width, double height) {
    const bool atTop = anchor_.line == 0 && anchor_.piece == 0 && anchor_.row == 0 && anchor_.pixel < 0;
    insetLR_ = std::max(0.0, width);
    insetTB_ = std::max(0.0, height);
    if (atTop) anchor_.pixel = -insetTB_;
    relayout();
    clampAnchor();
    updateScrollBars();
    update();
}

void QuimbrelTextView::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    update();
}

void QuimbrelTextView::setDefaultParagraphStyle(qint64 lineSpacing, double tabInterval) {
    hasParagraphStyle_ = true;
    // The stored line spacing is myLineSpacing's: sc holds the same value, as every setter keeps it.
    mmyLineSpacing = lineSpacing;
    working().LineSpacing = lineSpacing;
    tabInterval_ = tabInterval;
    relayout();
    update();
}

Theme::ThemeClass& QuimbrelTextView::working() {
    if (!sc) sc = std::make_shared<Theme::ThemeClass>(); // a window that has not given one yet
    return *sc;
}

QColor QuimbrelTextView::selectionColor() const {
    return selectedBackground_;
}

// ---- Painting ----------------------------------------------------------------------------------

TextViewPaintState QuimbrelTextView::paintState() {
    TextViewPaintState state;
    state.drawsBackground = drawsBackground_;
    state.background = background_;
    state.tabLineInterval = drawnTabInterval_;
    state.tabLineOffset = drawnTabOffset_;
    state.tabLinesColor = tabLinesColorDrawn_;
    state.textColor = textColor_;
    state.selectionColor = selectionColor();
    state.selection = selectedRange();
    state.findIndicator = findIndicator_;
    state.textLeft = textLeft();
    state.horizontalOffset = hOffset_;
    state.viewportWidth = viewport()->width();
    state.firstRow = {anchor_.line, anchor_.piece, anchor_.row};
    state.firstRowTop = -anchor_.pixel;
    return state;
}

void QuimbrelTextView::paintEvent(QPaintEvent* event) {
    cache_.prune();
    const QRect area = event->rect();
    QPainter painter(viewport());
    clampAnchor();
    TextViewPainter(*model_, cache_, invisibles_).paint(painter, area, paintState());

    const bool showCaret = hasFocus() && caretOn_ && selectedRange().length == 0 && editable_;
    if (showCaret || dropCaret_ >= 0)
        TextViewPainter::paintCaret(painter, caretRect(dropCaret_ >= 0 ? dropCaret_ : controller_.caret()),
                                    caretColor_);
    if (cache_.takeExtentChanged())
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

// ---- Text and selection ------------------------------------------------------------------------

void QuimbrelTextView::setString(const QString& text) {
    clearPreedit();
    loading_ = true;
    model_->setText(text);
    loading_ = false;
    cache_.reset();
    if (measureAll_ && wrap_) startMeasuring();
    const qsizetype start = TextNavigation::textStart(*model_);
    controller_.place(start, start);
    anchor_ = Anchor{0, 0, 0, -insetTB_};
    hOffset_ = 0.0;
    controller_.forgetGoal();
    updateScrollBars();
    update();
    Event_textViewDidChangeSelection();
}

TextRange QuimbrelTextView::selectedRange() const {
    return controller_.selectedRange();
}

void QuimbrelTextView::setSelectedRange(qsizetype start, qsizetype length) {
    start = std::clamp<qsizetype>(start, 0, model_->length());
    length = std::clamp<qsizetype>(length, 0, model_->length() - start);
    setSelectionInternal(start, start + length);
}

bool QuimbrelTextView::insertText(const QString& text) {
    const TextRange range = selectedRange();
    return edit(range.start, range.length, text, EditKind::Other);
}

bool QuimbrelTextView::replaceCharacters(qsizetype start, qsizetype length, const QString& text) {
    if (!editable_) return false;
    const qsizetype oldAnchor = controller_.anchor(), oldCaret = controller_.caret();
    if (!edit(start, length, text, EditKind::Other)) return false;
    // The selection follows the edit like any other position.
    auto follow = [&](qsizetype p) {
        if (p >= start + length) return p + text.size() - length;
        return p > start ? start + text.size() : p;
    };
    setSelectionInternal(follow(oldAnchor), follow(oldCaret));
    return true;
}

void QuimbrelTextView::setEditable(bool editable) {
    if (editable_ == editable) return;
    editable_ = editable;
    if (!editable) clearPreedit();
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    Q_EMIT editableChanged(editable);
}

// ---- Handlers ----------------------------------------------------------------------------------

void QuimbrelTextView::Event_textDidChange() {
    if (!myTextHasChanged) {
        myTextHasChanged = true;
        EditedMark::set(w, true);
    } else {
        QTimer::singleShot(undoCheckDelayMs, this, [this] { Q_EMIT undoCheckDue(); });
    }
    Q_EMIT textDidChange();
}

void QuimbrelTextView::Event_textViewDidChangeSelection() {
    Q_EMIT textViewDidChangeSelection();
}

void QuimbrelTextView::Event_textDidEndEditing() {
    model_->breakUndoCoalescing();
    Q_EMIT textDidEndEditing();
}

// ---- Model signals -----------------------------------------------------------------------------

void QuimbrelTextView::onLinesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines) {
    if (loading_) return;
    editLineRows_ = removedLines == 0 && addedLines == 0 ? cache_.rowIndex().rows(firstLine) : -1;
    cache_.linesChanged(firstLine, removedLines, addedLines);
    // Lines measuring has passed are measured again, also once it has ended.
    if (measureAll_ && wrap_) startMeasuring();
    const qsizetype last = firstLine + removedLines;
    if (anchor_.line > last) {
        anchor_.line += addedLines - removedLines;
    } else if (anchor_.line > firstLine) {
        anchor_.line = firstLine;
        anchor_.piece = 0;
        anchor_.row = 0;
    }
}

void QuimbrelTextView::onContentsChanged(qsizetype position, qsizetype removed, qsizetype added) {
    if (loading_) return;
    cache_.contentsChanged(position, removed, added);
    auto follow = [&](qsizetype p) {
        if (p >= position + removed) return p + added - removed;
        return p > position ? position + added : p;
    };
    const qsizetype first = TextNavigation::textStart(*model_); // as in setSelectionInternal
    const qsizetype oldAnchor = controller_.anchor(), oldCaret = controller_.caret();
    const bool collapsed = oldAnchor == oldCaret;
    controller_.place(std::clamp<qsizetype>(follow(oldAnchor), collapsed ? first : 0, model_->length()),
                      std::clamp<qsizetype>(follow(oldCaret), first, model_->length()));
    clampAnchor();
    // An edit inside one line that leaves its row count alone repaints that line only.
    bool partial = false;
    const qsizetype line = model_->lineOf(position);
    if (editLineRows_ >= 0 && std::abs(line - anchor_.line) < 1000) {
        const QRectF at = caretRect(position); // lays the line out, so its rows are measured
        // Locating the end of a long line would split all of it: without wrapping the line is one
        // row, and wrapped it is repainted down to where its rows meet those of before the edit (in
        // text with break opportunities, a row or two after it; from there on the view shows what
        // it showed), else to the bottom of the view.
        const qsizetype end = model_->lineEnd(line);
        const qsizetype lineStart = model_->lineStart(line);
        const bool longRest = cache_.wraps() && end - position > TextLayoutCache::kPiece;
        const qsizetype same = longRest ? cache_.unchangedFrom(line, position - lineStart) : -1;
        partial = cache_.rowIndex().rows(line) == editLineRows_;
        if (partial && !cache_.wraps())
            updateRows(position, position);
        else if (partial && same >= 0)
            updateRows(position, lineStart + same - 1);
        else if (partial && longRest)
            viewport()->update(
                QRect(0, int(std::max(0.0, at.top() - 1)), viewport()->width(), viewport()->height()));
        else if (partial)
            updateRows(position, end);
    }
    editLineRows_ = -1;
    // A long line is split again only as far as it is shown: the rest is measured once the keys
    // pause, also when the edit itself had measuring start again at once.
    if (measureAll_ && wrap_ && !measurePaused_ && cache_.hasUnfinishedLines()) {
        measurePaused_ = true;
        measureTimer_.start(measurePauseMs_, this);
    }
    updateScrollBars();
    if (!partial) viewport()->update();
}

// ---- Layout configuration ----------------------------------------------------------------------

LayoutConfig QuimbrelTextView::makeConfig() const {
    LayoutConfig config;
    const QFont font = kerningOff_ ? NSFont::withoutKerningAndLigatures(viewFont_) : viewFont_;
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
    config.wrapWidth = wrap_ ? wrapWidth() : 0.0;
    config.measureAll = measureAll_;
    return config;
}

void QuimbrelTextView::relayout() {
    const LayoutConfig config = makeConfig();
    if (config == cache_.config()) return;
    cache_.setConfig(config);
    if (measureAll_ && wrap_) startMeasuring();
    clampAnchor();
    updateScrollBars();
    viewport()->update();
}
