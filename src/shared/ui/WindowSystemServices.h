// The window system's modal steps, which a test replaces: running a pop-up menu, running a file
// dialog, the beep and the modifier keys held; and the host of long work that every text area
// shares. The program answers them with DesktopWindowSystem,
// the real steps (the application's links object derives from it); a test installs an
// implementation that chooses for the user, and the per-test reset puts the program's back.
#pragma once

#include "text/Installed.h"

#include <QString>
#include <Qt>

class QAction;
class QFileDialog;
namespace LongWork {
class Host;
}
class QMenu;
class QPoint;

class WindowSystemServices {
public:
    virtual ~WindowSystemServices() = default;

    // Runs `menu` at `globalPos` until the user chooses or dismisses it: the chosen action, or null.
    virtual QAction* popUpMenu(QMenu* menu, const QPoint& globalPos) = 0;
    // Runs `dialog` modally: the file chosen, or empty when it was dismissed.
    virtual QString runFileDialog(QFileDialog* dialog) = 0;
    // The system beep.
    virtual void beep() = 0;
    // The modifier keys held at this moment (Ctrl stands for Command, Alt for Option).
    virtual Qt::KeyboardModifiers keyboardModifiers() = 0;
    // The host that shows long work (the busy cursor and the progress window) of a control that
    // was given none of its own: a large paste, undo or redo in a panel's or a sheet's text area.
    virtual LongWork::Host& longWorkHost() = 0;
};

inline WindowSystemServices& windowSystem() {
    return Installed<WindowSystemServices>::get();
}

// The real steps.
class DesktopWindowSystem : public WindowSystemServices {
public:
    QAction* popUpMenu(QMenu* menu, const QPoint& globalPos) override;
    QString runFileDialog(QFileDialog* dialog) override;
    void beep() override;
    Qt::KeyboardModifiers keyboardModifiers() override;
};
