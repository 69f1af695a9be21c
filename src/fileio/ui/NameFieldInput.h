// The input method in a file dialog's name field while the field's completion list shows.
#pragma once

class QFileDialog;

namespace NameFieldInput {

// While the completion list under the name field shows, the list is the window with the focus, so
// the input method asks the list, not the field, whether it takes composed text, where the caret
// is and what surrounds it; the list says no, and the field could not take a Japanese name. From
// this call on the field answers for the list, receives the compositions sent to the list, and
// takes the keys that reach the list while a composition is open, which the list would otherwise
// use to complete, choose or close. On X11, where the list would take the focus only by grabbing
// the keyboard, the dialog keeps the focus, and the input method the state it has in the field.
// The list is left to be made when it first shows. Called once, when the dialog is made.
void follow(QFileDialog* dialog);

} // namespace NameFieldInput
