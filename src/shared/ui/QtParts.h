// The parts of Qt's own objects that Qt gives no accessor for, found by the names its sources give
// them. Each name lives here alone, and a test fails when a Qt update renames one.
#pragma once

class QFileDialog;
class QLineEdit;
class QListView;
class QMimeData;
class QObject;
class QTreeView;

namespace QtParts {

// The widget-based file dialog's (QFileDialog::DontUseNativeDialog) name field, its list of files
// and its detail view; null in a dialog without them.
QLineEdit* fileDialogNameField(const QFileDialog* dialog);
QListView* fileDialogList(const QFileDialog* dialog);
QTreeView* fileDialogDetails(const QFileDialog* dialog);

// The object behind QTimer::singleShot with an interval, which receives that timer's events.
bool isSingleShotTimer(const QObject* object);

// Whether `data` is the platform's stand-in for a drag's data that the window system holds (X's,
// Wayland's): it asks the window system for a form's bytes when they are read.
bool isWindowSystemDragData(const QMimeData& data);

} // namespace QtParts
