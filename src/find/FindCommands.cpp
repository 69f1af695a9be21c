// The find and replace commands on a document view, with their messages and beeps.
#include "find/FindCommands.h"

#include "shared/LongWork.h"
#include "text/forRegExMBSGeneral.h"

FindMessages::~FindMessages() = default;

namespace FindCommands {
namespace {

// The steps every command begins with; false when it must stop ("Not found" shown).
bool guard(const FindInputs& in, FindTarget* view, FindMessages& messages) {
    messages.closeAttachedWindow();
    if (in.findText.isEmpty() || !view || view->subject()->size() == 0) {
        messages.showAttachNotFound();
        return false;
    }
    return true;
}

QString selectedText(FindTarget& view) {
    const TextRange range = view.selectedRange();
    if (range.length == 0) return {};
    return view.subject()->text().mid(range.start, range.length);
}

QString replaced(const FindInputs& in, const QString& source) {
    return in.regEx
               ? forRegExMBSGeneral::RegExMBS_ReplaceAll(source, in.findText, in.replacement, in.ignoreCase)
               : forTextViewFind::NonRegEx_ReplaceAll(source, in.findText, in.replacement, in.ignoreCase);
}

} // namespace

bool isBadFindText(const FindInputs& in, FindMessages& messages) {
    if (!in.regEx) return false;
    if (!in.findText.contains(QStringLiteral("$\\n"), Qt::CaseInsensitive)) return false;
    messages.showBadFindText();
    return true;
}

void findNext(const FindInputs& in, FindTarget* view, FindMessages& messages) {
    if (!guard(in, view, messages)) return;
    const SearchResult result = in.regEx
                                    ? forTextViewFind::RegExMBS_LoopSearch(*view, in.findText, in.ignoreCase)
                                    : forTextViewFind::NonRegEx_LoopSearch(*view, in.findText, in.ignoreCase);
    if (result < 0) messages.showAttachNotFound();
}

void findPrevious(const FindInputs& in, FindTarget* view, FindMessages& messages) {
    if (!guard(in, view, messages)) return;
    const SearchResult result =
        in.regEx ? forTextViewFind::RegEx_PreviousLoopSearch(*view, in.findText, in.ignoreCase)
                 : forTextViewFind::NonRegEx_PreviousLoopSearch(*view, in.findText, in.ignoreCase);
    if (result < 0) {
        messages.beep();
        messages.showAttachNotFound();
    }
}

void runReplace(const FindInputs& in, FindTarget* view, FindMessages& messages, bool andFind) {
    if (!guard(in, view, messages)) return;
    view->breakUndoCoalescing();
    const QString selected = selectedText(*view);
    const QString result = replaced(in, selected);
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
    // The whole text stays the prepared subject: no copy of a large document for the test.
    const auto whole = view->subject();
    const QString source = in.inSelection ? selectedText(*view) : whole->text();
    const bool hit =
        in.regEx ? (in.inSelection ? forTextViewFind::RegExMBS_IsMatch(source, in.findText, in.ignoreCase)
                                   : forRegExMBSGeneral::RegExMBS_Match(*whole, in.findText, in.ignoreCase))
                 : forTextViewFind::NonRegEx_IsFindStr(source, in.findText, in.ignoreCase);
    if (!hit) {
        messages.beep();
        messages.showAttachNotFound();
        return;
    }
    view->breakUndoCoalescing();
    const QString result =
        in.regEx && !in.inSelection
            ? forRegExMBSGeneral::RegExMBS_ReplaceAll(*whole, in.findText, in.replacement, in.ignoreCase)
            : replaced(in, source);
    // Under long work, a cancel up to here leaves the document as it was.
    LongWork::beginWriting(result.size());
    if (result == source) {
        messages.beep();
        messages.showAttachNoChange();
        return;
    }
    view->breakUndoCoalescing();
    if (!result.isEmpty()) {
        if (in.inSelection)
            view->insertTextSelection(result);
        else
            view->replaceAllText(result);
        view->breakUndoCoalescing();
    } else if (in.inSelection) {
        view->deleteSelection();
    } else {
        view->deleteAll();
    }
}

} // namespace FindCommands
