// A window that closes gives the keys back to the window that opened it: a sheet to its window, a
// file dialog to the panel or sheet it was opened from.
#pragma once

#include <QFileDialog>

namespace KeysBack {

// Called as `window` is hidden (from its setVisible(false)), while it still shows. The window
// manager hands the focus of a window that unmaps to a document of its choosing (a panel, a
// utility window, is never its choice), and the keys typed next would go into that document. So
// the window `window` stands on (its parent's window) takes the focus while `window` still shows:
// the focus then leaves it before it unmaps, and the window manager has nothing to hand on. The
// X server moves the focus in order with the unmapping that follows. The window keeps its focused
// control. A window closed while another window was in use leaves that window be.
void beforeHiding(QWidget* window);

} // namespace KeysBack

// A file dialog opened from one of the program's windows that gives that window the keys back as
// it closes.
class FileDialogOnWindow : public QFileDialog {
    Q_OBJECT
public:
    using QFileDialog::QFileDialog;

    void setVisible(bool visible) override;
};
