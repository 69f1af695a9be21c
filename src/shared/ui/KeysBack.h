// A window that closes gives the keys back to the window that opened it: a sheet to its window, a
// file dialog to the panel or sheet it was opened from, the colour panel to the theme panel, and
// any of them opened by a command given in another window (a panel's menu shortcut) to that window.
// It does so however it closes (Return, Escape, its buttons, the window manager's close): every way
// ends in its hiding.
#pragma once

#include <QFileDialog>
#include <QPointer>

namespace KeysBack {

// The window the keys go back to when `window` closes, as it shows: the active window then, or
// null when that is `window` itself (it was shown before).
QWidget* openerOf(QWidget* window);

// Called as `window` is hidden (from its setVisible(false)), while it still shows. The window
// manager hands the focus of a window that unmaps to a document of its choosing (a panel, a
// utility window, is never its choice), and the keys typed next would go into that document. So
// `opener` (else the window `window` stands on, its parent's window) takes the focus while `window`
// still shows: the focus then leaves it before it unmaps, and the window manager has nothing to
// hand on. The X server moves the focus in order with the unmapping that follows. The window keeps
// its focused control. A window closed while another window was in use leaves that window be.
void beforeHiding(QWidget* window, QWidget* opener);

// The one guard of a closing window's keys, held by the window: its setVisible(visible) calls
// `changing` before the base class's.
class Guard {
public:
    // Remembers the opener as `window` shows; gives it the keys as `window` hides.
    void changing(QWidget* window, bool visible);
    // The window that was active when the window last showed; null when none was, or it is gone.
    QWidget* opener() const { return opener_; }

private:
    QPointer<QWidget> opener_;
};

} // namespace KeysBack

// A file dialog that gives the keys back to the window it was opened from as it closes.
class FileDialogOnWindow : public QFileDialog {
    Q_OBJECT
public:
    using QFileDialog::QFileDialog;

    void setVisible(bool visible) override;
    // The window that was active when the dialog showed, which has the keys again as it closes.
    QWidget* opener() const { return keysBack_.opener(); }

private:
    KeysBack::Guard keysBack_;
};
