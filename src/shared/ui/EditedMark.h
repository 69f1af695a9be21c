// The edited mark of a document window: kept as the widget's modified state, shown by the window
// itself in its title bar, with no placeholder in the title text.
#pragma once

#include <QString>

class QWidget;

namespace EditedMark {

// Sets the window's modified state (isWindowModified) and sends it QEvent::ModifiedChange when the
// state changes. Unlike QWidget::setWindowModified it does not need a "[*]" placeholder in the
// title: the window shows the mark itself (see shownTitle), so titles stay plain for menus and
// dialogs.
void set(QWidget* window, bool edited);

// The title the window system shows: a leading "*" while the document has unsaved changes, as
// Linux desktops mark an edited document.
QString shownTitle(const QString& title, bool edited);

} // namespace EditedMark
