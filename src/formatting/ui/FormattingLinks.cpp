// The formatting engine's links to the document windows.
#include "formatting/ui/FormattingLinks.h"

#include "document/ui/Window1.h"

namespace Formatting {

void SetTextToDocument(Window1* window, const QString& result, bool selectionOnly) {
    if (window) window->setTextToDocument(result, selectionOnly);
}

} // namespace Formatting
