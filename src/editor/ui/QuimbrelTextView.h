// The document's text view: shows and edits a TextModel, laying out only the lines in view.
#pragma once

#include "editor/TextModel.h"
#include "editor/ui/InvisiblesLayoutManager.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewController.h"
#include "editor/ui/TextViewPainter.h"
#include "shared/ThemeClass.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>

#include <memory>

class QMenu;
class QMimeData;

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
    explicit QuimbrelTextView(QWidget* parent = nullptr);
    ~QuimbrelTextView() override;

    // The text and its history (undo, edit groups, suspension, the changed mark).
    TextModel* model() const { return model_; }
    QString string() const { return model_->text(); }
    // Loads a text: not undoable, the history is emptied, the caret goes to the start.
    void setString(const QString& text);

    // The selection in UTF-16 units; positions inside a CR LF or a surrogate pair are allowed, as
    // the model's are. A caret given at the start of a text that begins with a byte-order mark
    // stands after the mark; a selection given from 0 holds it.
    TextRange selectedRange() const;
    void setSelectedRange(qsizetype start, qsizetype length);
    // Replaces the selection by text as one undo step and puts the caret after it. False when the
    // view is read-only.
    bool insertText(const QString& text);
    // Replaces the selection by text the way typed text goes in: at the end of the typing just
    // before it, it joins that typing's undo step (replacing a selection starts a step of its
    // own), and typing right after it joins it. The caret ends after the text. False when the
    // view is read-only.
    bool insertAsTyped(const QString& text);
    // Replaces a range as one undo step; the selection follows the edit. False when the range is
    // outside the text or the view is read-only.
    bool replaceCharacters(qsizetype start, qsizetype length, const QString& text);
    // Edits between these are one undo step.
    void beginEditing() { model_->beginEditGroup(); }
    void endEditing() { model_->endEditGroup(); }
    void breakUndoCoalescing() { model_->breakUndoCoalescing(); }

    void scrollRangeToVisible(qsizetype start, qsizetype length);
    // Highlights a range briefly (the find indicator).
    void showFindIndicatorForRange(qsizetype start, qsizetype length);

    // Whole-text replacement and undo control (TextViewWholeText.cpp).
    // Replaces the whole text as one undo step that never joins typing before or after it; the
    // selection keeps its numbers (held inside the new text) and the view its visible part.
    // Kerning and ligatures are off afterwards. False, with nothing changed, when the text is the
    // present one or the view is read-only.
    virtual bool ReplaceAllText(const QString& text);
    // The same for the text that edits made for the present text give: only the changed parts
    // are written and held for undo.
    bool ReplaceAllEdits(TextEdits edits);
    // Empties the view (an empty view first takes "あ" as typed, so a change is reported); the
    // deletion itself reports no change. The caret goes to 0; kerning and ligatures are off.
    virtual void deleteAll();
    // Forgets every undo and redo step; the changed mark keeps its state.
    virtual void undoDeleteAll();
    // true suspends undo registration, false resumes it; counted, like the model's suspension.
    virtual void undoStop(bool stop);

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

    // Plain settings of the view for the small text areas; none of them touches `sc`.
    QFont textFont() const { return viewFont_; }
    void setTextFont(const QFont& font);
    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);
    void setInsertionPointColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    QColor backgroundColor() const { return background_; }
    // Space between the view's edges and the text (the text itself starts 5 further right).
    void setTextContainerInset(double width, double height);
    QSizeF textContainerInset() const { return {insetLR_, insetTB_}; }
    // Off: the view paints no background, so its holder's shows through.
    void setDrawsBackground(bool draws);
    bool drawsBackground() const { return drawsBackground_; }
    // The default paragraph style: a line spacing and a tab interval (tabs at every multiple).
    bool hasDefaultParagraphStyle() const { return hasParagraphStyle_; }
    void setDefaultParagraphStyle(qint64 lineSpacing, double tabInterval);
    // False until myFont was first set.
    bool hasMyFont() const { return fontSet_; }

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
    bool isMeasuringRows() const { return measureTimer_.isActive(); }
    // How long idle measuring gives way after a key or an input method's text (tests lengthen it,
    // so that no slice comes before they look, however slow the machine). From the next key on.
    void setMeasurePauseMs(int ms) { measurePauseMs_ = ms; }

    // The selection's background as a fixed colour (the copy-on-select flash); `sc` is not touched.
    void setSelectedTextBackground(const QColor& color);
    QColor selectedTextBackground() const { return selectedBackground_; }

    // Kerning and ligatures off over the whole text.
    virtual void turnOff();
    virtual void basicSettings();
    virtual void basicInvisible();
    // Repaints the whole view.
    virtual void update();
    using QAbstractScrollArea::update;

    // Tab stops and tab lines.
    void setUnlimitedTabStops();
    virtual void setMyTabWidth(qint64 base, qint64 count);
    virtual void updateMyTabWidth();
    void drawTabLine(double interval);
    double tabInterval() const { return tabInterval_; }
    // Where the tab lines stand (viewport x before scrolling), empty while none are drawn.
    std::vector<double> tabLinePositions() const;

    // The appearance properties; each setter also writes its value into `sc`.
    QFont myFont() const { return mmyFont; }
    // A font the user picked: `sc` takes its own PostScript name and its size.
    void setMyFont(const QFont& font);
    // The font a theme names: the view draws the font found for that name and size (a stand-in for
    // a font that is not installed, at a bounded size) while `sc` keeps the name and the size as the
    // theme gives them.
    void setMyFont(const QString& name, double size);
    // The name and size `sc` took from the last setMyFont.
    QString myFontName() const { return mmyFontName; }
    double myFontSize() const { return mmyFontSize; }
    qint64 myLineSpacing() const { return mmyLineSpacing; }
    void setMyLineSpacing(qint64 spacing);
    Color myTextColor() const { return mmyTextColor; }
    void setMyTextColor(Color color);
    Color myBackgraundColor() const { return mmyBackgraundColor; }
    void setMyBackgraundColor(Color color);
    Color myInsertionPointColor() const { return mmyInsertionPointColor; }
    void setMyInsertionPointColor(Color color);
    Color myInvisiblesColor() const { return mmyInvisiblesColor; }
    void setMyInvisiblesColor(Color color);
    Color mySelectedColor() const { return mmySelectedColor; }
    void setMySelectedColor(Color color);
    Color myTabLinesColor() const { return mmyTabLinesColor; }
    void setMyTabLinesColor(Color color);
    bool myUseSystemColor() const { return mmyUseSystemColor; }
    void setMyUseSystemColor(bool use);
    bool myShowInvisibles() const { return mmyShowInvisibles1; }
    void setMyShowInvisibles(bool show);
    bool myShowTabLines() const { return mmyShowTabLines; }
    void setMyShowTabLines(bool show);
    qint64 myTabWidthBase() const { return mmyTabWidthBase; }
    void setMyTabWidthBase(qint64 base);
    qint64 myTabWidthCount() const { return mmyTabWidthCount; }
    void setMyTabWidthCount(qint64 count);
    qint64 myInvisiblesFontID() const { return mmyInvisiblesFontID; }
    void setMyInvisiblesFontID(qint64 id);

    // The invisible-character substitutes, their font, colour and switch.
    InvisiblesLayoutManager& invisibles() { return invisibles_; }

    // Clipboard and editing commands (also on the keys and the context menu).
    void cut();
    void copy();
    void paste();
    void selectAll();
    void undo();
    void redo();
    void deleteSelection();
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
    // A row of a piece of a line: what the top of the view shows, `pixel` into that row.
    struct Anchor {
        qsizetype line = 0;
        int piece = 0;
        int row = 0;
        double pixel = 0.0; // from the row's top; negative above the first row (the top margin)
    };
    // One displayed row found by walking from the anchor.
    using RowRef = LayoutRow;

    // Sets the drawn font and what `sc` records of it.
    void applyMyFont(const QFont& font, const QString& name, double size);

    // Layout and geometry (TextViewGeometry.cpp).
    LayoutConfig makeConfig() const;
    void relayout();
    double textLeft() const;
    double wrapWidth() const;
    qsizetype globalRow(const RowRef& ref);
    double scrollY();
    void setScrollY(double y);
    void scrollByPixels(double dy);
    bool nextRow(RowRef& ref) { return cache_.nextRow(ref); }
    bool previousRow(RowRef& ref) { return cache_.previousRow(ref); }
    void clampAnchor();
    void updateScrollBars();
    void ensureCaretVisible();
    void setHorizontalOffset(double x);
    double documentHeight() const;
    // The row, piece layout and origin (viewport coordinates) of a position.
    struct Located {
        qsizetype line;
        int piece;
        QTextLayout* layout;
        QPointF origin;
        int cursor; // offset inside the layout (preedit included)
    };
    Located locate(qsizetype pos);
    // The row holding a position, and the position in a row nearest to a viewport x.
    RowRef rowOf(qsizetype pos);
    qsizetype positionInRow(const RowRef& ref, double viewportX);

    // Painting: what TextViewPainter reads of the view for one paint.
    TextViewPaintState paintState();
    QColor selectionColor() const;
    Theme::ThemeClass& working();

    // Editing and input (TextViewInput.cpp); the caret and the selection are the controller's.
    void moveCaret(qsizetype pos, bool select) { controller_.moveCaret(pos, select); }
    void setSelectionInternal(qsizetype anchor, qsizetype caret, bool notify = true) {
        controller_.setSelection(anchor, caret, notify);
    }
    bool edit(qsizetype start, qsizetype length, const QString& text, EditKind kind);
    bool replaceAllEdits(TextEdits edits, const QString* result);
    void typeText(const QString& text);
    void selectionToPrimary() { controller_.selectionToPrimary(); }
    void pastePrimary(QPointF point);
    void deleteBackward(bool word);
    void deleteForward(bool word);
    qsizetype rowStart(qsizetype pos);
    qsizetype rowEnd(qsizetype pos);
    void autoScrollStep();
    void startDrag();
    void insertFromMimeData(const QMimeData* data, qsizetype at, bool moveFromSelf);
    void resetCaretBlink();
    // Undo (`undoing`) or redo of the next step, unless the memory available cannot take it.
    void takeStep(bool undoing);
    // Repaints the rows from the one holding `from` to the one holding `to` (clamped to the view).
    void updateRows(qsizetype from, qsizetype to);
    void clearPreedit();
    // Asks the input method to commit its composition; what it leaves uncommitted is dropped.
    void commitPreedit();
    // Where the composition stands in the text; -1 while there is none.
    qsizetype preeditPosition() const;
    // While composing, tells the input method that the composition moved on the screen (scrolling,
    // zoom, wrapping, resizing), so its candidate window follows.
    void compositionMoved();

    // Model signals.
    void onLinesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);
    void onContentsChanged(qsizetype position, qsizetype removed, qsizetype added);

    TextModel* model_;
    TextLayoutCache cache_;
    InvisiblesLayoutManager invisibles_;
    // Answers the controller's questions with the view's geometry and repaints.
    class ControllerView;
    std::unique_ptr<ControllerView> controllerView_;
    TextViewController controller_;
    QString substituteFontName_ = QStringLiteral("Invisibles1-R");

    // Stored appearance values.
    qint64 mmyLineSpacing = 0;
    QFont mmyFont;
    QString mmyFontName;
    double mmyFontSize = 0.0;
    Color mmyTextColor{0x000000};
    Color mmyBackgraundColor{0xFFFFFF};
    Color mmyInsertionPointColor{0x000000};
    Color mmyInvisiblesColor{0xFF0000};
    bool mmyShowInvisibles1 = true;
    bool mmyShowTabLines = false;
    qint64 mmyTabWidthBase = 0;
    qint64 mmyTabWidthCount = 4;
    Color mmyTabLinesColor{0xE5E5E5};
    Color mmySelectedColor{0x000000};
    bool mmyUseSystemColor = false;
    qint64 mmyInvisiblesFontID = 1;

    // What is applied to the view.
    QFont viewFont_;
    QColor textColor_ = Qt::black;
    QColor background_ = Qt::white;
    QColor caretColor_ = Qt::black;
    QColor selectedBackground_;
    double tabInterval_ = 28.0;
    bool hasParagraphStyle_ = false;
    // The tab-line background: lines every drawnTabInterval_ from drawnTabOffset_ (0: plain).
    double drawnTabInterval_ = 0.0;
    double drawnTabOffset_ = 9.0;
    QColor tabLinesColorDrawn_;
    mutable std::vector<double> tabLinesSeen_;
    bool kerningOff_ = false;
    bool fontSet_ = false;
    bool measureAll_ = false;
    bool loading_ = false;
    double insetLR_ = 4.0;
    double insetTB_ = 13.0;

    bool wrap_ = false;
    bool editable_ = true;
    bool drawsBackground_ = true;
    bool usesFindBar_ = false;
    bool incrementalSearching_ = false;
    Anchor anchor_;
    double hOffset_ = 0.0;
    double scrollUnit_ = 1.0; // pixels per scroll bar step (rows for very tall texts)
    bool settingScrollBars_ = false;

    bool caretOn_ = true;
    QBasicTimer blinkTimer_;
    QBasicTimer autoScrollTimer_;
    QBasicTimer measureTimer_;
    // Idle measuring gives way to typing: a key or an input method's text puts the next slice
    // kMeasurePauseMs later, so no slice runs between a key and its repaint while keys come.
    static constexpr int kMeasurePauseMs = 500;
    int measurePauseMs_ = kMeasurePauseMs;
    bool measurePaused_ = false;
    bool measureWaits_ = false; // the slices come a millisecond apart while the threads count
    void startMeasuring();
    void pauseMeasuring();
    QElapsedTimer measureShown_; // since the scroll bars last took the measured rows
    static constexpr qint64 kMeasureShownMs = 100;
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
    qsizetype dropCaret_ = -1;
    int editLineRows_ = -1; // rows of the line an in-line edit is changing, before the edit
    QString preedit_;
    int preeditCursor_ = 0;
};
