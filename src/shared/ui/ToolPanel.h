// The base of the floating tool panels: a parentless tool window that acts on the current document
// window, takes the menu bar's shortcuts, opens at its stored frame, and whose close box only hides
// it; only the program's quit closes it for real, and then it stores its frame.
#pragma once

#include "shared/ui/PanelWindow.h"

#include <QPointer>

#include <functional>

class ToolPanel : public PanelWindow {
    Q_OBJECT
public:
    // The four preferences that keep the panel's frame, in the order of a stored frame: bottom
    // edge, left edge, width and height, with the origin at the main screen's bottom-left.
    struct FrameSetting {
        qint64* y;
        qint64* x;
        qint64* width;
        qint64* height;
    };

    explicit ToolPanel(FrameSetting frame);

    // What the shell gives the panels: the test whether the program is quitting (without one the
    // close box always hides), and the giver of the menu bar's shortcuts, called on every panel as
    // it is made.
    struct Shell {
        std::function<bool()> isQuitting;
        std::function<void(QWidget* panel)> addMenuShortcutsTo;
    };
    static void setShell(Shell shell);

    // The one panel of its kind, registered in `slot` while it exists: made when there is none,
    // then shown in front.
    template <class Panel>
    static Panel* showSingle(const QPointer<PanelWindow>& slot) {
        auto* panel = qobject_cast<Panel*>(slot.data());
        if (!panel) panel = new Panel();
        panel->show();
        panel->raise();
        panel->activateWindow();
        return panel;
    }

protected:
    // Part of the panel's opening, once its minimum size is set: a stored width or height below the
    // minimum is raised to it in the preferences, the stored frame becomes the window's frame, and
    // the window is kept on its screen.
    void placeAtStoredFrame();

    // A close request, by the close box or by the quit: true cancels the close. Unless the program
    // is quitting the panel hides and the close is cancelled; the panel keeps its state and its
    // place.
    virtual bool Event_CancelClose(bool quitting);
    // The close for real, after the frame was stored; the panel is destroyed afterwards.
    virtual void Event_Close() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape is no close request here: a panel closes only by its close box or the quit.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void storeFrame();

    FrameSetting frame_;
    bool shownOnce_ = false;
};
