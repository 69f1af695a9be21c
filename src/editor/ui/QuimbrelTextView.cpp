// The document's text view: set-up, settings, painting, the public editing API and model signals.
#include "editor/ui/QuimbrelTextView.h"

#include "clipboard/ui/DropGuard.h"
#include "editor/LayoutLimits.h"
#include "editor/ui/TextNavigation.h"
#include "shared/forPlefs.h"
#include "shared/ui/EditedMark.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"

#include <QApplication>
#include <QInputMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Forwards the questions and notices of the controller, appearance, editing, composition,
// measuring and caret-blink parts to the view's hit test, scroll anchor, repaints and signals, so
// that those parts never reach the widget directly. The view owns one instance, made before any
// part that takes it.
class QuimbrelTextView::PartLinks final : public TextViewController::View,
                                          public TextViewAppearance::Host,
                                          public TextViewEditing::Host,
                                          public TextViewComposition::Host,
                                          public TextViewMeasuring::Host,
                                          public TextViewCaretBlink::Host {
public:
    explicit PartLinks(QuimbrelTextView& view) : view_(view) {}

    QRectF caretRectAt(qsizetype pos) override { return view_.caretRect(pos); }
    LayoutRow rowAt(qsizetype pos) override { return view_.hit_.rowOf(pos); }
    qsizetype positionInRowAt(const LayoutRow& row, double viewportX) override {
        return view_.hit_.positionInRow(row, viewportX);
    }
    qsizetype startOfRow(qsizetype pos) override { return view_.hit_.startOfRow(pos); }
    qsizetype endOfRow(qsizetype pos) override { return view_.hit_.endOfRow(pos); }
    double horizontalOffset() const override { return view_.hit_.horizontalOffset(); }
    // The rows that fit in the viewport, less one, and never fewer than one. For example, a
    // viewport 400 high with rows of 20 gives 19, and one 30 high gives int(1.5) − 1 = 0, which is
    // raised to 1.
    int pageRows() const override {
        return std::max(1, int(view_.viewport()->height() / view_.rowHeight()) - 1);
    }
    // Turns rows into pixels at the common row height. The scroll bars are then set to the new
    // position and the viewport repainted.
    void scrollRows(int rows) override {
        view_.scroll_.scrollByPixels(rows * view_.rowHeight(), view_.viewport()->height());
        view_.updateScrollBars();
        view_.viewport()->update();
    }
    // Only the rows from low to high are repainted. The input method is told only while the view
    // has focus, and the selection signal is emitted only when `notify` asks for it.
    void selectionChanged(qsizetype low, qsizetype high, bool notify) override {
        view_.updateRows(low, high);
        if (view_.hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
        if (notify) view_.Event_textViewDidChangeSelection();
    }
    // Any caret move brings the caret into view and restarts the blink, so the caret shows at its
    // new place at once.
    void caretMoved() override {
        scrollToCaret();
        view_.blink_.restart();
    }

    void relayout() override { view_.relayout(); }
    void repaint() override { view_.update(); }
    void turnOff() override { view_.turnOff(); }

    bool editable() const override { return view_.editable_; }
    void textChanged() override { view_.Event_textDidChange(); }
    void scrollToCaret() override { view_.scrollRangeToVisible(view_.controller_.caret(), 0); }
    void restartCaretBlink() override { view_.blink_.restart(); }
    void dropComposition() override { view_.composition_.clear(); }
    QRectF visibleRect() override { return view_.visibleRect(); }
    void scrollRectToVisible(const QRectF& rect) override { view_.scrollRectToVisible(rect); }
    QObject* alertParent() override { return view_.w; }
    // The host given to the constructor, when there is one; otherwise the window system's.
    LongWork::Host& longWorkHost() override {
        return view_.longWorkHost_ ? view_.longWorkHost_() : windowSystem().longWorkHost();
    }
    Other::AlertSink& alertSink() override { return view_.alerts_; }

    void compositionCursorMoved() override { view_.updateMicroFocus(Qt::ImCursorRectangle); }

    void extentMeasured() override { view_.updateScrollBars(); }

    bool viewHasFocus() const override { return view_.hasFocus(); }
    void repaintCaretRow() override {
        view_.updateRows(view_.controller_.caret(), view_.controller_.caret());
    }
    // Repaints just the caret's rectangle, grown by one pixel on every side so that pixels the
    // caret touches at its fractional edges are painted again too.
    void repaintCaret() override {
        const QRectF caret = view_.caretRect(view_.controller_.caret());
        view_.viewport()->update(caret.toAlignedRect().adjusted(-1, -1, 1, 1));
    }

private:
    QuimbrelTextView& view_;
};

// Members are built in declaration order, which this list follows. The cache needs the model, and
// `links_` is made before every part that takes it. `hit_` takes `scroll_` and `composition_`,
// which are made just before it.
QuimbrelTextView::QuimbrelTextView(Other::AlertSink& alerts, QWidget* parent,
                                   std::function<LongWork::Host&()> longWorkHost)
    : QAbstractScrollArea(parent), alerts_(alerts), model_(new TextModel(this)),
      longWorkHost_(std::move(longWorkHost)), cache_(*model_), links_(std::make_unique<PartLinks>(*this)),
      controller_(*model_, cache_, *links_), appearance_(sc, *links_, palette().color(QPalette::Highlight)),
      editing_(*model_, controller_, *links_), composition_(*model_, cache_, *links_),
      scroll_(*model_, cache_), hit_(*model_, cache_, scroll_, composition_), measuring_(cache_, *links_),
      blink_(*links_) {
    sc = std::make_shared<Theme::ThemeClass>();
    hit_.setLeftMargin(LayoutLimits::margin(forPlefs::pMarginLR));
    scroll_.setTopMargin(LayoutLimits::margin(forPlefs::pMarginTB));
    // Placed at the top only once the top margin is known.
    scroll_.toTop();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Another program's drop is read here, by the program's own reader.
    DropGuard::readsItsOwnDrops(this);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    connect(model_, &TextModel::linesChanged, this, &QuimbrelTextView::onLinesChanged);
    connect(model_, &TextModel::contentsChanged, this, &QuimbrelTextView::onContentsChanged);
    // A scroll bar step is `scrollUnit_` pixels, so with a unit of 20 a value of 50 puts the view
    // at y = 1000. While `updateScrollBars` is setting the bars itself, `settingScrollBars_` makes
    // their value changes come back as nothing.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScrollBars_) return;
        scroll_.setY(double(value) * scrollUnit_, viewport()->height());
        updateScrollBars();
        viewport()->update();
    });
    // The horizontal value is a pixel offset taken as it is. The composition is told of the move
    // so that its place follows the scroll.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingScrollBars_) return;
        hit_.setHorizontalOffset(value);
        viewport()->update();
        composition_.moved();
    });
    // Builds the first layout configuration from the appearance and the viewport's width.
    relayout();
}

QuimbrelTextView::~QuimbrelTextView() = default;

// ---- Set-up -----------------------------------------------------------------------------------

void QuimbrelTextView::basicSettings() {
    // Idle measuring of every line is on exactly when the reading-speed preference is off.
    measureAll_ = !forPlefs::pNewDocPrioritizeReadingSpeed;
    appearance_.setUnlimitedTabStops();
    kerningOff_ = true; // kerning and ligatures off
    hit_.setLeftMargin(LayoutLimits::margin(forPlefs::pMarginLR));
    scroll_.setTopMargin(LayoutLimits::margin(forPlefs::pMarginTB));
    relayout();
}

// What is painted is the viewport, not the scroll area, so a repaint of the view goes to it.
void QuimbrelTextView::update() {
    viewport()->update();
}

void QuimbrelTextView::turnOff() {
    kerningOff_ = true;
    relayout();
}

// Nothing is done when the setting is unchanged. While wrapping, no horizontal scroll bar is shown
// and the horizontal offset goes back to 0. The rows change with the setting, so the caret is
// scrolled back into view.
void QuimbrelTextView::setLineWrap(bool wrap) {
    if (wrap_ == wrap) return;
    wrap_ = wrap;
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    hit_.setHorizontalOffset(0.0);
    relayout();
    scrollRangeToVisible(controller_.caret(), 0);
    update();
}

// `measureAll_` is the inverse of `allow`; a call that changes nothing returns before relaying
// out.
void QuimbrelTextView::setAllowsNonContiguousLayout(bool allow) {
    if (measureAll_ == !allow) return;
    measureAll_ = !allow;
    relayout();
}

// ---- Tab lines and container inset -----------------------------------------------------------

std::vector<double> QuimbrelTextView::tabLinePositions() const {
    // Tab lines are asked for up to the right edge of what is shown, scrolled offset included.
    return appearance_.tabLinePositions(hit_.horizontalOffset() + viewport()->width());
}

void QuimbrelTextView::setTextContainerInset(double width, double height) {
    const Anchor& anchor = scroll_.anchor();
    // True when the anchor is the first row of the first line with a negative pixel, that is, with
    // the top margin showing. Such a view is placed at the top again once the new margin is set,
    // so the whole new margin shows.
    const bool atTop = anchor.line == 0 && anchor.piece == 0 && anchor.row == 0 && anchor.pixel < 0;
    // Negative insets count as 0.
    hit_.setLeftMargin(std::max(0.0, width));
    scroll_.setTopMargin(std::max(0.0, height));
    if (atTop) scroll_.toTop();
    relayout();
    scroll_.clamp();
    updateScrollBars();
    update();
}

// ---- Painting ----------------------------------------------------------------------------------

TextViewPaintState QuimbrelTextView::paintState() {
    TextViewPaintState state = appearance_.paintColours();
    state.selection = selectedRange();
    state.findIndicator = findIndicator_;
    state.textLeft = hit_.textLeft();
    state.horizontalOffset = hit_.horizontalOffset();
    state.viewportWidth = viewport()->width();
    state.firstRow = scroll_.row();
    // The anchor's pixel is how far the first row is scrolled above the viewport's top; with a
    // pixel of 7, that row starts at y = −7.
    state.firstRowTop = -scroll_.anchor().pixel;
    return state;
}

void QuimbrelTextView::paintEvent(QPaintEvent* event) {
    // Pruned at the start of each paint, before the painter lays out the rows it shows.
    cache_.prune();
    const QRect area = event->rect();
    QPainter painter(viewport());
    scroll_.clamp();
    TextViewPainter(*model_, cache_, appearance_.invisibles()).paint(painter, area, paintState());

    // The normal caret shows only with focus, the blink on, no selection and the text editable.
    // During a drag, `dropCaret_` is at least 0 and is painted in the caret's place whatever those
    // conditions are.
    const bool showCaret = hasFocus() && blink_.isOn() && selectedRange().length == 0 && editable_;
    if (showCaret || dropCaret_ >= 0)
        TextViewPainter::paintCaret(painter, caretRect(dropCaret_ >= 0 ? dropCaret_ : controller_.caret()),
                                    appearance_.insertionPointColor());
    // Rows laid out by this paint may have changed the text's height. The scroll bars are set from
    // a queued call, after the paint, rather than during it.
    if (cache_.takeExtentChanged())
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

// ---- Text and selection ------------------------------------------------------------------------

void QuimbrelTextView::setString(const QString& text) {
    // `loading_` makes both model-signal handlers return at once during `setText`, and the cache
    // is reset once afterwards instead. The caret goes to `textStart`, after any byte-order mark.
    composition_.clear();
    loading_ = true;
    model_->setText(text);
    loading_ = false;
    cache_.reset();
    if (measureAll_ && wrap_) measuring_.start();
    const qsizetype start = TextNavigation::textStart(*model_);
    controller_.place(start, start);
    scroll_.toTop();
    hit_.setHorizontalOffset(0.0);
    controller_.forgetGoal();
    updateScrollBars();
    update();
    Event_textViewDidChangeSelection();
}

TextRange QuimbrelTextView::selectedRange() const {
    return controller_.selectedRange();
}

void QuimbrelTextView::setEditable(bool editable) {
    // Read-only drops any composition under way and turns input-method input off.
    if (editable_ == editable) return;
    editable_ = editable;
    if (!editable) composition_.clear();
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    Q_EMIT editableChanged(editable);
}

// ---- Handlers ----------------------------------------------------------------------------------

void QuimbrelTextView::Event_textDidChange() {
    // Only the first change sets the edited mark; that change schedules no undo check.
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
    // Edits are ignored while loading, since `setString` resets the cache itself. For an edit
    // within one line, the row count of that line is read before the cache takes the change, so
    // that `onContentsChanged` can tell whether the rows moved. Any other edit stores −1.
    if (loading_) return;
    editLineRows_ = removedLines == 0 && addedLines == 0 ? cache_.rowIndex().rows(firstLine) : -1;
    cache_.linesChanged(firstLine, removedLines, addedLines);
    // Lines measuring has passed are measured again, also once it has ended.
    if (measureAll_ && wrap_) measuring_.start();
    scroll_.linesChanged(firstLine, removedLines, addedLines);
}

void QuimbrelTextView::onContentsChanged(qsizetype position, qsizetype removed, qsizetype added) {
    if (loading_) return;
    cache_.contentsChanged(position, removed, added);
    // Positions at or after the removed text's end shift by added − removed. Those inside it go to
    // its new end, and those at or before `position` stay. Take position 10, removed 3, added 5:
    // 15 becomes 17, 12 becomes 15 and 10 stays 10.
    auto follow = [&](qsizetype p) {
        if (p >= position + removed) return p + added - removed;
        return p > position ? position + added : p;
    };
    const qsizetype first = TextNavigation::textStart(*model_); // as in the controller's setSelection
    const qsizetype oldAnchor = controller_.anchor(), oldCaret = controller_.caret();
    const bool collapsed = oldAnchor == oldCaret;
    // A collapsed caret, and the caret side of a selection, never falls before `first`. A
    // selection's anchor may stay at 0, so a selection from 0 keeps the byte-order mark.
    controller_.place(std::clamp<qsizetype>(follow(oldAnchor), collapsed ? first : 0, model_->length()),
                      std::clamp<qsizetype>(follow(oldCaret), first, model_->length()));
    scroll_.clamp();
    // An edit inside one line that leaves its row count alone repaints that line only.
    bool partial = false;
    const qsizetype line = model_->lineOf(position);
    // Taken only for an in-line edit whose line is near the anchor's line; otherwise the whole
    // viewport is repainted below.
    if (editLineRows_ >= 0 && std::abs(line - scroll_.anchor().line) < 1000) {
        const QRectF at = caretRect(position); // lays the line out, so its rows are measured
        // Locating the end of a long line would split all of it: without wrapping the line is one
        // row, and wrapped it is repainted down to where its rows meet those of before the edit (in
        // text with break opportunities, a row or two after it; from there on the view shows what
        // it showed), else to the bottom of the view.
        const qsizetype end = model_->lineEnd(line);
        const qsizetype lineStart = model_->lineStart(line);
        // `same` is the offset in the line from which its rows again match the rows from before
        // the edit, or −1 when the rest of the line is short or no such point is found.
        const bool longRest = cache_.wraps() && end - position > TextLayoutCache::kPiece;
        const qsizetype same = longRest ? cache_.unchangedFrom(line, position - lineStart) : -1;
        // With the row count unchanged: without wrapping only the edited row is repainted. When
        // the rows meet again, the repaint runs up to `same`; for instance, lineStart 1000 and
        // same 300 repaint up to position 1299. A long rest with no meeting point repaints from
        // the edit's top to the viewport's bottom, and any other case repaints up to the line's
        // end.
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
    // Cleared so that a count recorded for one edit is never compared in a later one.
    editLineRows_ = -1;
    // A long line is split again only as far as it is shown: the rest is measured once the keys
    // pause, also when the edit itself had measuring start again at once.
    if (measureAll_ && wrap_) measuring_.finishAfterKeys();
    updateScrollBars();
    if (!partial) viewport()->update();
}

// ---- Layout ----------------------------------------------------------------------------------

void QuimbrelTextView::relayout() {
    // The width left once the text's left offset is taken off both sides, at least 16, and 0 when
    // not wrapping. A viewport 500 wide with textLeft 25 gives 450; one 40 wide gives 16.
    const double wrapWidth =
        wrap_ ? std::max(16.0, double(viewport()->width()) - 2.0 * hit_.textLeft()) : 0.0;
    const LayoutConfig config = appearance_.layoutConfig(kerningOff_, wrapWidth, measureAll_);
    // An unchanged configuration returns here, so the cache keeps its layouts and measuring does
    // not start again.
    if (config == cache_.config()) return;
    cache_.setConfig(config);
    if (measureAll_ && wrap_) measuring_.start();
    scroll_.clamp();
    updateScrollBars();
    viewport()->update();
}
