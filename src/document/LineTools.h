// The document window's text tools as pure functions: each gives the edit the window applies as one
// undoable step, or says that the command does nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "text/TextEdits.h"

#include <functional>

namespace LineTools {

// A range of the document in UTF-16 units.
struct Range {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Range&) const = default;
};

// One edit: `text` replaces `replaced`; afterwards `selection` is selected.
struct Rewrite {
    bool apply = false; // false: the command stops without touching the text
    Range replaced;
    QString text;
    Range selection;
    bool breakUndoCoalescing = false; // break coalescing after the edit, so later typing is a new step
    bool ofSelection = false;         // replaces the selection as inserted text does (no break before)

    bool operator==(const Rewrite&) const = default;
};

// The selection replaced by `text`, which is left selected (an empty text leaves the insertion
// point where the selection started), as text put in over a selection is.
Rewrite replaceSelection(Range selection, QString text, bool breakUndoCoalescing);

// The text a tool reads, where it lies: a large selection is read a stretch at a time and never
// copied whole to be read.
class Source {
public:
    virtual ~Source() = default;
    virtual qsizetype length() const = 0;
    // Calls `stretch` with the units of `range` (inside the text) in order, in stretches of any
    // length. Each stays valid until the tool that reads returns: the text is not edited while a tool
    // runs, so a tool may keep pointing into the stretches instead of copying them.
    virtual void read(Range range, const std::function<void(QStringView)>& stretch) const = 0;
};

// A text held whole, read in stretches of at most `stretch` units.
class HeldText : public Source {
public:
    explicit HeldText(QStringView text, qsizetype stretch = -1) : text_(text), stretch_(stretch) {}
    qsizetype length() const override { return text_.size(); }
    void read(Range range, const std::function<void(QStringView)>& stretch) const override;

private:
    QStringView text_;
    qsizetype stretch_;
};

// The selection brought within the document (a selection past the end takes the whole text, as
// reading the selected text does).
Range clampSelection(qsizetype documentLength, Range selection);

// The text with every CR LF and CR made LF: a text without CR comes back as it is (shared), and a
// text held nowhere else is rewritten in its own buffer, so a large document is never copied.
QString toLF(QString text);
// The same on n units in place: their new length, at most n.
qsizetype toLFInPlace(char16_t* units, qsizetype n);

// The tools below read the document where it lies (Source; a text held whole as HeldText). A large
// selection gives them chances to repaint and to be cancelled (LongWork::poll) as they read, and the
// texts they build are bounded by the memory available (MemoryBound).

// Remove Line Breaks in Selection: the edits that remove every line break of the selection, at their
// places in the document (a run of breaks, a CR LF among them, is one edit). The selection is read
// where it lies and no text is made: applied to the document's storage, the edits leave it the
// selection without its breaks. None for a selection without a line break.
TextEdits RemoveLineBreaks(const Source& document, Range selection);
// Replace All Line Breaks with LF over a text given piece by piece, in order, as the document's
// storage holds it, so that the text is never copied: the edits that make each CR LF and each CR
// an LF (a CR LF may be split between two pieces). None for a text without CR.
class LineBreaksToLF {
public:
    void add(QStringView piece);
    // The edits, once the last piece has been added.
    TextEdits finish();

private:
    TextEdits edits_;
    qsizetype at_ = 0;        // where the next piece starts
    bool endsWithCR_ = false; // the pieces so far end with a CR
};
// Sort the Selected Rows: the rows in the Finder's order (ascending or descending) joined by LF;
// nothing for an empty selection or when the result equals the selected text.
Rewrite SortSelectedRows(const Source& document, Range selection, bool ascending);
// Reverse the Selected Rows: the rows in the opposite order joined by LF; nothing for fewer than
// two rows. Undo coalescing is not broken.
Rewrite ReverseSelectedRows(const Source& document, Range selection);
// For those who measure the tools (a benchmark): told as Sort the Selected Rows, Reverse the Selected
// Rows and Remove Line Breaks in Selection end each step of their work: "lines" once the rows are
// found, "sorted", and "built" once the text that replaces the selection (for Remove Line Breaks,
// the edits) is made. None by default.
using StepWatch = void (*)(const char* step);
void setStepWatch(StepWatch watch);

// Compose Selection: the selection in NFC, the protected characters kept (NFC_Safety); nothing for
// an empty selection or one already composed.
Rewrite ComposeSelection(const Source& document, Range selection);
// Delete Special: deletes backward by decomposing the character before the insertion point: a
// character with a canonical decomposition loses its last part (が becomes か, é becomes e), any
// other character (a CR LF pair and a surrogate pair count as one) is deleted whole. A non-empty
// selection is deleted (unread); nothing at the start of the text.
Rewrite DeleteSpecial(const Source& document, Range selection);

} // namespace LineTools
