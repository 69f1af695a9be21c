// The one colour panel that the theme panel's six colour wells share: a non-modal colour dialog,
// made on first use and kept for the life of the program, that applies every colour the user picks
// (each step of a drag included) to the colour of the working theme it is bound to.
#pragma once

#include "text/forNSColor.h"

class QColorDialog;
class ThemeServices;

namespace ColorPanel {

// Makes the dialog on first use, binds it to `target` (a Theme::ColorPanelTarget) of the current
// document window and the theme panel that `services` reach, loads `color` into it for targets
// 0-5 (any other target keeps the dialog's colour) and shows it. Loading the colour applies
// nothing. The services stay bound until the next Show.
void Show(ThemeServices& services, int target, Color color);

// Unbinds the dialog (target None) when it exists; it stays where it is, on screen or not.
void RemoveTarget();

// Unbinds and closes the dialog when it exists, which tells the theme panel.
void Close();

// The target the dialog is bound to; None before it exists.
int target();
// Binds the dialog to `target` without loading a colour, through the services of the last Show;
// nothing before the dialog exists.
void setTarget(int target);

// The dialog has been made (it is never destroyed afterwards).
bool exists();
// The dialog exists and is on screen.
bool isVisible();

// The window registered as the theme panel (Alive::myThemePanel) is told whenever the dialog closes
// (its own close button, Escape or Close) when it is one of these: the theme panel releases its
// six wells. The target is kept.
class Owner {
public:
    virtual ~Owner() = default;
    virtual void colorPanelClosed() = 0;
};

// The dialog itself; null until the first Show.
QColorDialog* dialog();

// Deletes the dialog and forgets the target, its services and a pick not yet applied, as before the
// first Show. For test
// programs that run many cases in one process.
void resetForTesting();

} // namespace ColorPanel
