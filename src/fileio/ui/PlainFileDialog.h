// The plain file dialog that exports one item to a file or imports one from a file.
#pragma once

#include <QFileDialog>

namespace PlainFileDialog {

// Makes `dialog` one that looks and acts the same everywhere (not the desktop's own dialog) and
// names a file to write (AcceptSave: any name) or to read (AcceptOpen: an existing file) of the
// kind `nameFilter` lists; its name field takes Japanese input also while its completion list
// shows. Called once, as the dialog is made.
void prepare(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QString& nameFilter);

} // namespace PlainFileDialog
