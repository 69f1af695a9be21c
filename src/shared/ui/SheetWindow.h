// The base of the sheets: a dialog attached to its parent window and modal to that window alone,
// so the rest of the program keeps working. Opening returns at once; what the opener does after
// the sheet has closed runs from the sheet's end, and the sheet is then destroyed.
#pragma once

#include "shared/ui/KeysBack.h"
#include "shared/ui/PanelWindow.h"

#include <functional>

class SheetWindow : public PanelWindow {
    Q_OBJECT
public:
    explicit SheetWindow(QWidget* parent);

    // Shows the sheet on its parent and returns at once. `then` runs once, with the dialog's
    // result, after this opening of the sheet has ended. Return presses the push button that has
    // the focus, else the sheet's default button (ButtonKeys::install).
    void openSheet(std::function<void(int result)> then = {});
    // Whether a sheet shows on `window` now (a sheet is a direct child of its window).
    static bool isOpenOn(const QWidget* window);
    // Whether the window manager is asked for a title bar (else only a border).
    bool titleShown() const { return titleShown_; }
    // A sheet the user was in gives the keys back as it closes to the window that was active when
    // it opened (its own window, or the panel whose command opened it), else to its own window.
    void setVisible(bool visible) override;

protected:
    // A sheet shows its title unless told otherwise before it is shown; it never shows a minimize
    // or maximize button; one taller than its screen shrinks onto it. A sheet with a field to type
    // in opens with the focus in its first one (in the Tab order), unless the sheet put the focus
    // into a field itself.
    void setTitleShown(bool shown) { titleShown_ = shown; }
    void showEvent(QShowEvent* event) override;

private:
    bool titleShown_ = true;
    bool shownBefore_ = false;
    KeysBack::Guard keysBack_;
};
