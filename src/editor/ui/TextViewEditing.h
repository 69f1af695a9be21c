// The text view's edits: typing, deleting, the clipboard, undo and redo, drops, input-method text and
// whole-text replacement, applied to the model and the selection.
#pragma once

#include "editor/UndoStack.h"
#include "shared/MemoryAlert.h"
#include "text/TextEdits.h"

#include <QClipboard>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QEvent;
class QMimeData;
class QObject;
class TextModel;
class TextViewController;
namespace LongWork {
class Host;
}

namespace Other {
class AlertSink;
}

// Takes the text and the selection (the controller's) and turns commands into edits of the model;
// what follows an edit on the screen is the view's, reached through Host.
class TextViewEditing {
public:
    // What editing asks of the view it serves.
    class Host {
    public:
        // False while the view is read-only: nothing is changed then.
        virtual bool editable() const = 0;
        // The text changed: the view reports it.
        virtual void textChanged() = 0;
        virtual void scrollToCaret() = 0;
        virtual void restartCaretBlink() = 0;
        // Drops the input method's composition from the screen.
        virtual void dropComposition() = 0;
        // Kerning and ligatures off over the whole text.
        virtual void turnOff() = 0;
        virtual void repaint() = 0;
        virtual QRectF visibleRect() = 0;
        virtual void scrollRectToVisible(const QRectF& rect) = 0;
        // What an alert about memory is shown over.
        virtual QObject* alertParent() = 0;
        // The host that shows a large edit, undo or redo as long work.
        virtual LongWork::Host& longWorkHost() = 0;
        // The sink that shows an alert about memory.
        virtual Other::AlertSink& alertSink() = 0;

    protected:
        ~Host() = default;
    };

    TextViewEditing(TextModel& model, TextViewController& selection, Host& host);

    // Replaces a range and puts the caret after the new text. How the edit joins the undo history is
    // its kind's alone (an edit of the kind Other is a step of its own); a caller whose edit must not
    // join the typing around it breaks coalescing itself. False when the view is read-only or the
    // model refuses the range. `command` names the edit in the memory alert (by default Delete or
    // Typing).
    bool edit(qsizetype start, qsizetype length, const QString& text, EditKind kind,
              const QString& command = QString());
    // Replaces the selection by text as one undo step and puts the caret after it.
    bool insertText(const QString& text);
    // Replaces the selection by text the way typed text goes in: at the end of the typing just
    // before it, it joins that typing's undo step (replacing a selection starts a step of its
    // own), and typing right after it joins it. The caret ends after the text.
    bool insertAsTyped(const QString& text);
    // A key's text: replacing a selection starts an undo step of its own.
    void typeText(const QString& text);
    // Replaces a range as one undo step; the selection follows the edit. False when the range is
    // outside the text or the view is read-only.
    bool replaceCharacters(qsizetype start, qsizetype length, const QString& text);
    // Backspace and forward Delete: the selection, else a character or a word before or after the
    // caret.
    void deleteBackward(bool word);
    void deleteForward(bool word);
    void deleteSelection();

    // Copy offers the selection as the clipboard; its text is made when someone asks for it.
    void cut();
    void copy();
    void paste();
    // Pastes what the clipboard (or PRIMARY) holds over the selection, as one undo step, read as
    // every paste reads it (ClipboardText): the program's own offer from its document, another
    // program's text within the memory bound as long work that can be cancelled. A text that would
    // not fit shows the memory alert, one that did not come says so; the document stays as it was
    // then. `beforeInsert` runs once the text has come, before it goes in (a middle click places
    // the caret). False when nothing was pasted.
    bool pasteFrom(QClipboard::Mode mode, const std::function<void()>& beforeInsert = {});
    void undo();
    void redo();

    // Text dropped at a position. A move inside the view takes the selection away in the same undo
    // step and selects the moved text; a drop onto the selection itself changes nothing.
    void drop(const QString& text, qsizetype at, bool moveFromSelf);
    // Another program's drag over the view, as every drop target takes one (ForeignDrop::handle):
    // its drop's text is read as a paste of another program's text is, put in at the position
    // `positionAt` gives for the point it was dropped at, and selected once it went in (the drop
    // is accepted only then). False for any other event and for a drag of the program's own.
    bool anotherProgramsDrag(QEvent& event, const std::function<qsizetype(QPointF)>& positionAt);
    // The text of a drag within the program, read from the document it was dragged from (the drag's
    // data offers its range: nothing was copied as it started); nullopt when the memory available
    // cannot take it, and the memory alert naming the drop shows once the drop's handler returned.
    std::optional<QString> textOfOwnDrag(const QMimeData& data);
    // An input method's text: input (a commit, or a composition that changed) replaces the
    // selection first, as typing; the commit then replaces its range around the caret.
    void inputMethodText(const QString& commit, int replacementStart, int replacementLength,
                         bool compositionChanged);

    // Replaces the whole text as one undo step that never joins typing before or after it; the
    // selection keeps its numbers (held inside the new text) and the view its visible part.
    // Kerning and ligatures are off afterwards. False, with nothing changed, when the text is the
    // present one or the view is read-only.
    bool ReplaceAllText(const QString& text);
    // The same for the text that edits made for the present text give: only the changed parts
    // are written and held for undo.
    bool ReplaceAllEdits(TextEdits edits);
    // The same for edits within a selection that a command rewrites as a whole: undoing them and
    // redoing them select as the command's replacement of the selection would (TextModel::applyEdits).
    bool ReplaceEditsIn(TextEdits edits, const StepSelections& selected);
    // Empties the view (an empty view first takes "あ" as typed, so a change is reported); the
    // deletion itself reports no change. The caret goes to 0; kerning and ligatures are off.
    void deleteAll();
    // Forgets every undo and redo step; the changed mark keeps its state.
    void undoDeleteAll();
    // true suspends undo registration, false resumes it; counted, like the model's suspension.
    void undoStop(bool stop);

private:
    bool replaceAllEdits(TextEdits edits, const QString* result,
                         const std::optional<StepSelections>& selected = std::nullopt);
    // Undo (`undoing`) or redo of the next step, unless the memory available cannot take it.
    void takeStep(bool undoing);
    // Runs `change`, an edit that removes `removed` units and puts in `inserted` ones: a large one
    // may write much text (what it puts in; the ends of what it removes, kept for undo), so it
    // shows that it is busy first and is not begun when the memory cannot take `memory` bytes, the
    // edit's and then its undo's and redo's (TextModel::replaceMemory): an alert names `command`, by
    // default Delete or Typing. False when it was not begun.
    bool largeEditWithin(qsizetype removed, qsizetype inserted, qint64 memory, const QString& command,
                         const std::function<void()>& change);
    // What the view and its window hear of a change made to the model when memory ran out before
    // they heard of it (Other::AfterChange), once the command has unwound: the change is reported,
    // and nothing typed later joins its step. Each route that writes the model tells so, after it
    // has put the selection where the change leaves it.
    void reportAfterFailure();
    // Made by each route that writes the model, just after its change: should memory run out
    // before the view hears of it, the selection goes from `anchor` to `caret` (held inside the
    // text) and the change is reported (reportAfterFailure).
    Other::AfterChange afterChange(qsizetype anchor, qsizetype caret);

    TextModel& model_;
    TextViewController& selection_;
    Host& host_;
};
