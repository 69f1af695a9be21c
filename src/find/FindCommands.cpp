// The find and replace commands on a document view, with their messages and beeps.
#include "find/FindCommands.h"

#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/PcreRegex.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

FindMessages::~FindMessages() = default;

namespace FindCommands {
namespace {

// The steps every command begins with; false when it must stop ("Not found" shown).
bool guard(const FindInputs& in, FindTarget* view, FindMessages& messages) {
    messages.closeAttachedWindow();
    if (in.findText.isEmpty() || !view || view->length() == 0) {
        messages.showAttachNotFound();
        return false;
    }
    return true;
}

QString selectedText(FindTarget& view) {
    const TextRange range = view.selectedRange();
    if (range.length == 0) return {};
    return view.textIn(range);
}

// The panel's messages, noting whether a search took too long: the command then ends with that
// alert alone, as Find Next does, neither "Not found" nor "No Change" after it.
class Watched : public TextServices {
public:
    explicit Watched(TextServices& to) : to_(to) {}
    void reportTextError(const QString& message) override { to_.reportTextError(message); }
    void reportSearchTooLong(const QString& message) override {
        tooLong = true;
        to_.reportSearchTooLong(message);
    }

    bool tooLong = false;

private:
    TextServices& to_;
};

QString replaced(const FindInputs& in, const QString& source, TextServices& failures) {
    return in.regEx
               ? forRegExMBSGeneral::RegExMBS_ReplaceAll(source, in.findText, in.replacement, in.ignoreCase,
                                                         failures)
               : forTextViewFind::NonRegEx_ReplaceAll(source, in.findText, in.replacement, in.ignoreCase);
}

// Replace All in the whole text: the matches become edits of the text, so that only what changes
// is written and kept for undo, and the text is never copied whole.
void replaceAllInText(const FindInputs& in, FindTarget& view, FindMessages& messages) {
    // The whole text stays the prepared subject: no copy of a large document for the test.
    auto whole = view.subject();
    Watched failures(messages);
    const bool hit = in.regEx
                         ? forTextViewFind::RegExMBS_IsMatch(*whole, in.findText, in.ignoreCase, failures)
                         : forTextViewFind::NonRegEx_IsFindStr(whole->text(), in.findText, in.ignoreCase);
    if (failures.tooLong) return;
    if (!hit) {
        messages.beep();
        messages.showAttachNotFound();
        return;
    }
    // What it writes is about the text; the search goes on polling meanwhile.
    LongWork::expectWriting(view.length());
    view.breakUndoCoalescing();
    TextEdits edits;
    const bool done =
        in.regEx ? forRegExMBSGeneral::RegExMBS_ReplaceAllEdits(*whole, in.findText, in.replacement,
                                                                in.ignoreCase, edits, failures)
                 : (forText::ReplaceAllEdits(whole->text(), in.findText, in.replacement,
                                             in.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive, edits),
                    true);
    if (failures.tooLong) return;
    if (!done || !view.changes(edits)) {
        messages.beep();
        messages.showAttachNoChange();
        return;
    }
    // Under long work, a cancel up to here leaves the document as it was, and so does a change
    // that writing would not find the memory for.
    whole.reset();
    MemoryBound::ensureAvailable(edits.memoryToWrite());
    LongWork::beginWriting(view.length() + edits.delta());
    view.releaseSubject();
    view.breakUndoCoalescing();
    if (view.length() + edits.delta() > 0)
        view.replaceAllEdits(std::move(edits));
    else
        view.deleteAll();
    view.breakUndoCoalescing();
}

} // namespace

bool isBadFindText(const FindInputs& in, FindMessages& messages) {
    if (!in.regEx) return false;
    if (!in.findText.contains(QStringLiteral("$\\n"), Qt::CaseInsensitive)) return false;
    messages.showBadFindText();
    return true;
}

namespace {

// A search cancelled under long work has changed nothing: the "Wrapped around" it may have shown on
// the way goes too.
template <class Search> SearchResult searchOrCancel(FindMessages& messages, const Search& search) {
    try {
        return search();
    } catch (const LongWork::Cancelled&) {
        messages.closeAttachedWindow();
        throw;
    }
}

} // namespace

void findNext(const FindInputs& in, FindTarget* view, FindMessages& messages,
              const LongWork::WhenSlow* slow) {
    if (!guard(in, view, messages)) return;
    const SearchResult result = searchOrCancel(messages, [&] {
        return in.regEx
                   ? forTextViewFind::RegExMBS_LoopSearch(*view, in.findText, in.ignoreCase, messages, slow)
                   : forTextViewFind::NonRegEx_LoopSearch(*view, in.findText, in.ignoreCase);
    });
    // A search that took too long has said so: whether the text holds a hit is not known.
    if (result < 0 && result != kSearchTookTooLong) messages.showAttachNotFound();
}

void findPrevious(const FindInputs& in, FindTarget* view, FindMessages& messages,
                  const LongWork::WhenSlow* slow) {
    if (!guard(in, view, messages)) return;
    const SearchResult result = searchOrCancel(messages, [&] {
        return in.regEx ? forTextViewFind::RegEx_PreviousLoopSearch(*view, in.findText, in.ignoreCase,
                                                                    messages, slow)
                        : forTextViewFind::NonRegEx_PreviousLoopSearch(*view, in.findText, in.ignoreCase);
    });
    if (result < 0 && result != kSearchTookTooLong) {
        messages.beep();
        messages.showAttachNotFound();
    }
}

void runReplace(const FindInputs& in, FindTarget* view, FindMessages& messages, bool andFind) {
    if (!guard(in, view, messages)) return;
    view->breakUndoCoalescing();
    const QString selected = selectedText(*view);
    Watched failures(messages);
    const QString result = replaced(in, selected, failures);
    if (failures.tooLong) return;
    if (result == selected) {
        messages.beep();
        messages.showAttachNoChange();
    } else {
        view->insertTextSelection(result);
        view->breakUndoCoalescing();
    }
    if (andFind) findNext(in, view, messages);
}

void runReplaceAll(const FindInputs& in, FindTarget* view, FindMessages& messages) {
    if (!guard(in, view, messages)) return;
    // A cancel stops the searches that make the replacements at their next look at the budget (a
    // pattern that backtracks without end spends its whole budget in one search); the poll after
    // each search then ends the command before anything is written or reported.
    const PcreBudget::StopAll stop(LongWork::cancelFlag());
    if (!in.inSelection) {
        replaceAllInText(in, *view, messages);
        return;
    }
    const QString source = selectedText(*view);
    Watched failures(messages);
    const bool hit = in.regEx
                         ? forTextViewFind::RegExMBS_IsMatch(source, in.findText, in.ignoreCase, failures)
                         : forTextViewFind::NonRegEx_IsFindStr(source, in.findText, in.ignoreCase);
    if (failures.tooLong) return;
    if (!hit) {
        messages.beep();
        messages.showAttachNotFound();
        return;
    }
    view->breakUndoCoalescing();
    const QString result = replaced(in, source, failures);
    if (failures.tooLong) return;
    // Under long work, a cancel up to here leaves the document as it was, and so does a change
    // that writing would not find the memory for.
    const bool same = result == source;
    if (!same) MemoryBound::ensureAvailable(MemoryBound::bytesToWrite(source.size(), result.size()));
    LongWork::beginWriting(result.size());
    if (same) {
        messages.beep();
        messages.showAttachNoChange();
        return;
    }
    view->breakUndoCoalescing();
    if (!result.isEmpty())
        view->insertTextSelection(result);
    else
        view->deleteSelection();
    view->breakUndoCoalescing();
}

} // namespace FindCommands
