// The find panel's four commands (Next, Previous, Replace / Replace & Find, Replace All) and the
// test every button runs first, apart from the panel's widgets.
#pragma once

#include "find/forTextViewFind.h"
#include "text/TextServices.h"

#include <QString>

// The panel's fields and check boxes as they stand when a command runs.
struct FindInputs {
    QString findText;
    QString replacement;
    bool regEx = false;
    bool ignoreCase = false;
    bool inSelection = false;
};

// How the commands report: the bubble's messages, the system beep and, as a TextServices, a
// regular expression's failure (an alert), and a search that the engine's limits or its budget
// stopped (reportSearchTooLong: the alert that the search took too long).
class FindMessages : public TextServices {
public:
    virtual ~FindMessages();
    virtual void closeAttachedWindow() = 0;
    virtual void showAttachNotFound() = 0;
    virtual void showAttachNoChange() = 0;
    // "$\n cannot be used", in red.
    virtual void showBadFindText() = 0;
    virtual void beep() = 0;
};

namespace FindCommands {

// True, after the red message, when Use RegEx is on and the find text holds "$\n" (either case of
// the n): the engine cannot take a line break in that place.
bool isBadFindText(const FindInputs& in, FindMessages& messages);

// Each first closes the bubble and shows "Not found" for an empty find text, a missing document
// (view null) or an empty document. Every change is one undo step of its own. Under long work that
// can be cancelled, Find Next and Find Previous throw LongWork::Cancelled when the user cancels
// them, with the selection as it was and no message. A search that took too long ends every
// command with its alert: no wrap-around, no "Not found", no "No Change" and no change. Outside
// long work, a regular expression's search that is seen to last becomes the long work `slow` names.
void findNext(const FindInputs& in, FindTarget* view, FindMessages& messages,
              const LongWork::WhenSlow* slow = nullptr);
void findPrevious(const FindInputs& in, FindTarget* view, FindMessages& messages,
                  const LongWork::WhenSlow* slow = nullptr);
// Replaces every hit inside the selection, the selection taken as a subject of its own (anchors
// and look-arounds see only it); with andFind, then searches on from the inserted text's end.
void runReplace(const FindInputs& in, FindTarget* view, FindMessages& messages, bool andFind);
// Replaces in the whole text, or in the selection when Only in selection is on.
void runReplaceAll(const FindInputs& in, FindTarget* view, FindMessages& messages);

} // namespace FindCommands
