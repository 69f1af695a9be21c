// Another program's drag, told from the program's own.
#include "clipboard/ui/ForeignDrop.h"

#include <QDropEvent>
#include <QMimeData>

namespace ForeignDrop {

bool isFromAnotherProgram(const QDropEvent& event) {
    // The platform's data of a drag from outside (X's, Wayland's) is a QInternalMimeData, which
    // asks the window system for a form's bytes when they are read.
    return !event.source() && event.mimeData() && event.mimeData()->inherits("QInternalMimeData");
}

} // namespace ForeignDrop
