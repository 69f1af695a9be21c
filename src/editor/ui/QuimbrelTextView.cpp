// The document's text view: set-up, settings, painting, the public editing API and model signals.
#include "editor/ui/QuimbrelTextView.h"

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

class QuimbrelTextView::PartLinks final : public TextViewController::View,
                                          public TextViewAppearance::Host,
                                          public TextViewEditing::Host,
                                          public TextViewComposition::Host {
public:
    explicit PartLinks(QuimbrelTextView& view) : view_(view) {}

    QRectF caretRectAt(qsizetype pos) override { return view_.caretRect(pos); }
    LayoutRow rowAt(qsizetype pos) override { return view_.rowOf(pos); }
    qsizetype positionInRowAt(const LayoutRow& row, double viewportX) override {
        return view_.positionInRow(row, viewportX);
    }
    qsizetype startOfRow(qsizetype pos) override {
        const Located at = view_.locate(pos);
        const qsizetype lineStart = view_.model_->lineStart(at.line);
        if (!view_.cache_.wraps()) return lineStart;
        QTextLine row = at.layout->lineForTextPosition(at.cursor);
        if (!row.isValid()) return lineStart;
        return lineStart + view_.cache_.piece(at.line, at.piece).start + row.textStart();
    }
    qsizetype endOfRow(qsizetype pos) override {
        const Located at = view_.locate(pos);
        const qsizetype lineStart = view_.model_->lineStart(at.line);
        const qsizetype lineEnd = view_.model_->lineEnd(at.line);
        if (!view_.cache_.wraps()) return lineEnd;
        QTextLine row = at.layout->lineForTextPosition(at.cursor);
        if (!row.isValid()) return lineEnd;
        qsizetype end =
            lineStart + view_.cache_.piece(at.line, at.piece).start + row.textStart() + row.textLength();
        // A wrapped row's end is the next row's start; stop before the blank it wrapped at.
        if (end < lineEnd && end > pos && view_.model_->at(end - 1).isSpace()) --end;
        return std::min(end, lineEnd);
    }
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

    void relayout() override { view_.relayout(); }
    void repaint() override { view_.update(); }
    void turnOff() override { view_.turnOff(); }

    bool editable() const override { return view_.editable_; }
    void textChanged() override { view_.Event_textDidChange(); }
    void scrollToCaret() override { view_.ensureCaretVisible(); }
    void restartCaretBlink() override { view_.resetCaretBlink(); }
    void dropComposition() override { view_.composition_.clear(); }
    QRectF visibleRect() override { return view_.visibleRect(); }
    void scrollRectToVisible(const QRectF& rect) override { view_.scrollRectToVisible(rect); }
    QObject* alertParent() override { return view_.w; }

    void compositionCursorMoved() override { view_.updateMicroFocus(Qt::ImCursorRectangle); }

private:
    QuimbrelTextView& view_;
};

QuimbrelTextView::QuimbrelTextView(QWidget* parent)
    : QAbstractScrollArea(parent), model_(new TextModel(this)), cache_(*model_),
      links_(std::make_unique<PartLinks>(*this)), controller_(*model_, cache_, *links_),
      appearance_(sc, *links_, palette().color(QPalette::Highlight)), editing_(*model_, controller_, *links_),
      composition_(*model_, cache_, *links_) {
    sc = std::make_shared<Theme::ThemeClass>();
    insetLR_ = LayoutLimits::margin(forPlefs::pMarginLR);
    insetTB_ = LayoutLimits::margin(forPlefs::pMarginTB);
    anchor_.pixel = -insetTB_;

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
        composition_.moved();
    });
    relayout();
}

QuimbrelTextView::~QuimbrelTextView() = default;

// ---- Set-up -----------------------------------------------------------------------------------

void QuimbrelTextView::basicSettings() {
    measureAll_ = !forPlefs::pNewDocPrioritizeReadingSpeed;
    appearance_.setUnlimitedTabStops();
    kerningOff_ = true; // kerning and ligatures off
    insetLR_ = LayoutLimits::margin(forPlefs::pMarginLR);
    insetTB_ = LayoutLimits::margin(forPlefs::pMarginTB);
    relayout();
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

// ---- Tab lines and container inset -----------------------------------------------------------

std::vector<double> QuimbrelTextView::tabLinePositions() const {
    return appearance_.tabLinePositions(hOffset_ + viewport()->width());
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

// ---- Painting ----------------------------------------------------------------------------------

TextViewPaintState QuimbrelTextView::paintState() {
    TextViewPaintState state = appearance_.paintColours();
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
    TextViewPainter(*model_, cache_, appearance_.invisibles()).paint(painter, area, paintState());

    const bool showCaret = hasFocus() && caretOn_ && selectedRange().length == 0 && editable_;
    if (showCaret || dropCaret_ >= 0)
        TextViewPainter::paintCaret(painter, caretRect(dropCaret_ >= 0 ? dropCaret_ : controller_.caret()),
                                    appearance_.insertionPointColor());
    if (cache_.takeExtentChanged())
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

// ---- Text and selection ------------------------------------------------------------------------

void QuimbrelTextView::setString(const QString& text) {
    composition_.clear();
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

void QuimbrelTextView::setEditable(bool editable) {
    if (editable_ == editable) return;
    editable_ = editable;
    if (!editable) composition_.clear();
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
    const qsizetype first = TextNavigation::textStart(*model_); // as in the controller's setSelection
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
    const QFont font =
        kerningOff_ ? NSFont::withoutKerningAndLigatures(appearance_.textFont()) : appearance_.textFont();
    config.font = font;
    const QFontMetricsF metrics(font);
    QFont japanese(NSFont::japaneseFamily());
    const double points = NSFont::boundedPointSize(PointSize::of(font));
    PointSize::apply(japanese, points > 0 ? points : 12.0);
    const QFontMetricsF japaneseMetrics(japanese);
    const double ascent = std::ceil(std::max(metrics.ascent(), japaneseMetrics.ascent()));
    const double descent = std::ceil(std::max(metrics.descent(), japaneseMetrics.descent()));
    config.ascent = ascent;
    config.rowHeight = ascent + descent + LayoutLimits::lineSpacing(appearance_.myLineSpacing());
    // A tab interval of 0 would give Qt's own default; a tab then advances by one space.
    const double tabInterval = appearance_.tabInterval();
    config.tabDistance = tabInterval >= 1.0 ? TabStops::boundedInterval(tabInterval)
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
