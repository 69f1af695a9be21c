// The document's text view: shows and edits a TextModel, laying out only the lines in view.
#pragma once

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewAppearance.h"
#include "editor/ui/TextViewCaretBlink.h"
#include "editor/ui/TextViewComposition.h"
#include "editor/ui/TextViewController.h"
#include "editor/ui/TextViewEditing.h"
#include "editor/ui/TextViewHitTest.h"
#include "editor/ui/TextViewMeasuring.h"
#include "editor/ui/TextViewPainter.h"
#include "editor/ui/TextViewScrollAnchor.h"
#include "shared/ThemeClass.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>

class QDropEvent;
class QMenu;
namespace LongWork {
class Host;
}

namespace Other {
class AlertSink;
}

// A QAbstractScrollArea that paints text, selection, caret, invisible-character substitutes and
// tab lines itself.
//
// Layout (see TextLayoutCache): every line is cut into pieces of at most 4096 units at line-break
// opportunities; a QTextLayout is made only for pieces that are painted or hit-tested, and at most
// a few hundred are kept. Rows all have one height, so without wrapping the text is lineCount rows
// high and loading lays out nothing; with wrapping, the rows of lines not yet laid out are
// estimated from their length and corrected when they are laid out (in idle time as well when
// forPlefs::pNewDocPrioritizeReadingSpeed is off). The vertical position is anchored to a row of a
// piece of a line, not to a pixel, so corrections above the view never move what is shown. A long
// line is never laid out whole: without wrapping its pieces sit side by side and only the widths
// of the pieces left of the view are measured (once); with wrapping each piece is a paragraph of
// its own and only the pieces in view are laid out. An edit lays out again only the pieces from the
// edit on.
//
// Text starts at x = MarginLR + 5 and y = MarginTB, so the tab lines at MarginLR + 5 + i × interval
// meet the tab stops. Positions are UTF-16 units; CR LF is one step for the caret, two units in
// positions. Every character is kept: edits go to the model as typed, pasted or dropped.
class QuimbrelTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // `alerts` shows the view's alerts (an edit, undo or redo too large for the memory available)
    // and those of its invisible-character mapping; it outlives the view. `longWorkHost` answers,
    // at each large edit, undo or redo, the host that shows it as long work (a document window
    // gives its shell's); without it, as in the small text areas of the panels and sheets, the
    // window system's (WindowSystemServices) shows it.
    explicit QuimbrelTextView(Other::AlertSink& alerts, QWidget* parent = nullptr,
                              std::function<LongWork::Host&()> longWorkHost = {});
    ~QuimbrelTextView() override;

    // The text and its history (undo, edit groups, suspension, the changed mark).
    TextModel* model() const { return model_; }
    // A copy of the whole text, made unit by unit once the text has been edited (a loaded text
    // unedited is shared): for the small text areas, and for the commands that need the text in
    // one string, inside their memory bound (TextModel::text). Every other command reads the part
    // it needs (model()->text(start, length), at()) or the pieces (model()->forEachPiece).
    QString copyOfWholeText() const { return model_->text(); }
    // Loads a text: not undoable, the history is emptied, the caret goes to the start.
    void setString(const QString& text);

    // The selection in UTF-16 units; positions inside a CR LF or a surrogate pair are allowed, as
    // the model's are. A caret given at the start of a text that begins with a byte-order mark
    // stands after the mark; a selection given from 0 holds it.
    TextRange selectedRange() const;
    void setSelectedRange(qsizetype start, qsizetype length) { controller_.selectRange(start, length); }

    void scrollRangeToVisible(qsizetype start, qsizetype length);
    // Highlights a range briefly (the find indicator).
    void showFindIndicatorForRange(qsizetype start, qsizetype length);

    // The changed mark. The first change sets myTextHasChanged and the window's edited mark; each
    // later change emits undoCheckDue undoCheckDelayMs later (one call per change, none merged),
    // for the window's undo check. The mark itself is the model's: the undo position against the
    // saved one.
    int undoCheckDelayMs = 200;
    // The window's undo check: myTextHasChanged and the window's edited mark take the model's
    // changed mark, which is returned. Reads no text.
    bool syncChangedMark();
    // After a save or a load: the present text is the saved state; myTextHasChanged and the
    // window's edited mark are cleared.
    void clearChangedMark();

    // The part of the text area shown, in document coordinates (0, 0 at the top left of the whole
    // area, margins included). Scrolling a rectangle into view moves as little as needed, so a
    // rectangle as large as the view puts its top left at the view's.
    QRectF visibleRect();
    void scrollRectToVisible(const QRectF& rect);

    // The find bar is the window's: the view keeps the switches, and showFindInterface asks the
    // window to show it (findBarRequested) while the view uses one.
    void setUsesFindBar(bool on) { usesFindBar_ = on; }
    bool usesFindBar() const { return usesFindBar_; }
    void setIncrementalSearchingEnabled(bool on) { incrementalSearching_ = on; }
    bool isIncrementalSearchingEnabled() const { return incrementalSearching_; }
    void showFindInterface();

    // Space between the view's edges and the text (the text itself starts 5 further right).
    void setTextContainerInset(double width, double height);
    QSizeF textContainerInset() const { return {hit_.leftMargin(), scroll_.topMargin()}; }

    // The appearance (font, line spacing, colours, tab width, invisibles), given whole: callers copy
    // it, change what they mean to and give it back; only what differs is applied, and sc takes it.
    const TextAppearance& appearance() const { return appearance_.given(); }
    void setAppearance(const TextAppearance& appearance) { appearance_.give(appearance); }
    // What is drawn from it: tab stops and lines, the invisible-character substitutes, the
    // selection background, and the plain settings of the small text areas.
    TextViewAppearance& drawing() { return appearance_; }
    const TextViewAppearance& drawing() const { return appearance_; }

    // Whether the view holds a document (a document window's view) rather than a field's text (the
    // find panel's, a sheet's): a drag of text moves only from one document's view into another's
    // (within one view it moves too); into or out of a field it copies, as with Ctrl. False until
    // set.
    void setHoldsDocument(bool holds) { holdsDocument_ = holds; }
    bool holdsDocument() const { return holdsDocument_; }

    // Read-only (Prevent Editing) when false: the text can be selected and copied, not changed.
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    // Wraps lines at the view's width (true) or not at all (false).
    virtual void setLineWrap(bool wrap);
    bool lineWrap() const { return wrap_; }

    // Prioritize Speed: estimate the heights of lines not laid out yet (true) or measure them in
    // idle time (false).
    void setAllowsNonContiguousLayout(bool allow);
    bool allowsNonContiguousLayout() const { return !measureAll_; }
    // True while the rows of lines not laid out yet are still being measured in idle time.
    bool isMeasuringRows() const { return measuring_.isActive(); }
    // How long idle measuring gives way after a key or an input method's text (tests lengthen it,
    // so that no slice comes before they look, however slow the machine). From the next key on.
    void setMeasurePauseMs(int ms) { measuring_.setPauseMs(ms); }

    // Kerning and ligatures off over the whole text.
    virtual void turnOff();
    virtual void basicSettings();
    // Repaints the whole view.
    virtual void update();
    using QAbstractScrollArea::update;

    // Where the tab lines stand (viewport x before scrolling), empty while none are drawn.
    std::vector<double> tabLinePositions() const;

    // Typing, deleting, the clipboard, undo and redo, and whole-text replacement. False or nothing
    // done while the view is read-only.
    TextViewEditing& editing() { return editing_; }
    void selectAll();
    // The context menu: the editing commands, also on the keys.
    QMenu* createStandardContextMenu();

    // The text change, selection change and end-of-editing handlers; each emits its signal.
    virtual void Event_textDidChange();
    virtual void Event_textViewDidChangeSelection();
    virtual void Event_textDidEndEditing();

    // Geometry, in viewport coordinates: the caret rectangle of a position and the position at a
    // point (clamped into the text, and never before a byte-order mark that begins it).
    QRectF caretRect(qsizetype pos);
    qsizetype positionAt(QPointF point);
    // The rows the text takes (estimated for lines not laid out yet when wrapping).
    qsizetype totalRows() const;
    double rowHeight() const { return cache_.config().rowHeight; }
    QPointF textOrigin() const; // where the text starts, in viewport coordinates before scrolling

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Working theme copy, owning window and the changed flag the window clears.
    Theme::ThemePtr sc;
    QPointer<QWidget> w;
    bool myTextHasChanged = false;

Q_SIGNALS:
    void textDidChange();
    void textViewDidChangeSelection();
    void textDidEndEditing();
    void editableChanged(bool editable);
    // undoCheckDelayMs after each change but the first (see the changed mark above).
    void undoCheckDue();
    // showFindInterface while the view uses a find bar.
    void findBarRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    using Anchor = TextViewScrollAnchor::Anchor;
    // One displayed row found by walking from the anchor.
    using RowRef = LayoutRow;

    // Layout and the scroll bars (TextViewGeometry.cpp).
    void relayout();
    void updateScrollBars();

    // Painting: what TextViewPainter reads of the view for one paint.
    TextViewPaintState paintState();

    // Mouse and input method (TextViewInput.cpp, TextViewMouseAndComposition.cpp);
    // the caret and the selection are the controller's, the edits the editing part's.
    void pastePrimary(QPointF point);
    void autoScrollStep();
    void startDrag();
    // What a drag of the program's own text does when dropped here: a move within the view, or
    // from another document's view into this one when this holds a document too (Ctrl: a copy); a
    // copy otherwise.
    Qt::DropAction dropActionFor(const QDropEvent& event) const;
    // Another program's drag, as every drop target takes one (ForeignDrop::handle); false for a
    // drag of the program's own.
    bool anotherProgramsDrag(QEvent* event);
    // The memory alert of a drag whose text could not be made for another program: shown once the
    // drag has ended (its target may ask while it runs).
    void alertDragTooLarge();
    // Repaints the rows from the one holding `from` to the one holding `to` (clamped to the view).
    void updateRows(qsizetype from, qsizetype to);

    // Model signals.
    void onLinesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);
    void onContentsChanged(qsizetype position, qsizetype removed, qsizetype added);

    Other::AlertSink& alerts_;
    TextModel* model_;
    std::function<LongWork::Host&()> longWorkHost_;
    TextLayoutCache cache_;
    // Answers the parts' questions with the view's geometry, layout and repaints.
    class PartLinks;
    std::unique_ptr<PartLinks> links_;
    TextViewController controller_;
    TextViewAppearance appearance_;
    TextViewEditing editing_;
    TextViewComposition composition_;
    // The vertical position and the top margin.
    TextViewScrollAnchor scroll_;
    // Positions to points and back; the left margin and the horizontal scroll.
    TextViewHitTest hit_;
    TextViewMeasuring measuring_;
    TextViewCaretBlink blink_;

    bool kerningOff_ = false;
    bool measureAll_ = false;
    bool loading_ = false;

    bool wrap_ = false;
    bool editable_ = true;
    bool usesFindBar_ = false;
    bool holdsDocument_ = false;
    bool incrementalSearching_ = false;
    double scrollUnit_ = 1.0; // pixels per scroll bar step (rows for very tall texts)
    bool settingScrollBars_ = false;

    QBasicTimer autoScrollTimer_;
    QBasicTimer findIndicatorTimer_;
    TextRange findIndicator_{0, -1};
    QPoint lastMousePos_;
    int clickCount_ = 0;
    QElapsedTimer lastDoubleClick_;
    QPoint lastDoubleClickPos_;
    TextRange clickUnit_{0, 0}; // word or line chosen by the first press of a multi-click
    bool mousePressed_ = false;
    bool dragPending_ = false; // pressed inside the selection: a drag may start
    QPoint dragStartPos_;
    bool dragging_ = false;      // a drag of the view's runs
    bool dragTooLarge_ = false;  // its text could not be made meanwhile
    qsizetype dropCaret_ = -1;
    int editLineRows_ = -1; // rows of the line an in-line edit is changing, before the edit
};
