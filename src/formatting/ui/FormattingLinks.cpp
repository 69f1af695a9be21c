// The formatting engine's links to the document windows.
#include "formatting/ui/FormattingLinks.h"

#include "document/ui/DocumentServices.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "formatting/FormattingFile.h"
#include "formatting/FormattingRun.h"

namespace Formatting {

// A null window is ignored, so the call does nothing.
void SetTextToDocument(Window1* window, const QString& result, bool selectionOnly) {
    if (window) window->setTextToDocument(result, selectionOnly);
}

QStringList ReadFormattingSetNames(Other::AlertSink& sink) {
    ReadFormattingXML(sink);
    QStringList names;
    names.reserve(ALL.size());
    for (const SetPtr& set : std::as_const(ALL))
        names.append(set ? set->setname : QString());
    return names;
}

QString runUserSetAt(FormattingServices& services, qsizetype index, const QString& text) {
    // An index left from an older reading that is now out of range, or a null entry, gives the
    // text back unchanged.
    if (index < 0 || index >= ALL.size() || !ALL.at(index)) return text;
    const SetPtr set = ALL.at(index); // held while it runs
    return runUserSet(services, text, *set);
}

std::optional<TextEdits> runUserSetEditsAt(FormattingServices& services, qsizetype index, const QString& text,
                                           qsizetype offset) {
    // Empty edits stand for nothing changed, so a bad index leaves the document as it is.
    if (index < 0 || index >= ALL.size() || !ALL.at(index)) return TextEdits();
    const SetPtr set = ALL.at(index); // held while it runs
    return runUserSetEdits(services, text, set->arrRow, offset, QStringList{set->id});
}

} // namespace Formatting
