// The base of the floating tool panels: a parentless tool window that acts on the current document
// window, takes the menu bar's shortcuts, opens at its stored frame, and whose close box only hides
// it; only the program's quit closes it for real, and then it stores its frame.
#pragma once

#include "shared/ui/PanelWindow.h"

#include <QPointer>

class QMenuBar;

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

    // The one panel of its kind, registered in `slot` while it exists: made with `links` (what it
    // needs of the layers above it) when there is none, then shown in front.
    template <class Panel, class... Links>
    static Panel* showSingle(const QPointer<PanelWindow>& slot, Links&... links) {
        auto* panel = qobject_cast<Panel*>(slot.data());
        if (!panel) panel = new Panel(links...);
        bringToFront(panel);
        return panel;
    }

    // Shows a panel (or any window) in front: a minimized one is restored first, then it is
    // raised and, with `activate`, made the active window.
    static void bringToFront(QWidget* window, bool activate = true);

    // The panel being made, from the start of its making until the event loop runs again; null
    // otherwise. An alert that comes meanwhile shows the panel first and comes on it.
    static ToolPanel* opening();

    // While the program has no document window, every panel shows the shared menu bar above its
    // controls: the window grows upward by the bar's height, so the controls stay where they were
    // (downward where the screen's top leaves no room), and shrinks back the same way.
    static void setMenuBarsShown(bool shown);
    // The menu bar shown at the panel's top; null while there is none.
    QMenuBar* shownMenuBar() const;

protected:
    // The height of the menu bar at the panel's top, 0 while none shows: the controls are laid out
    // below it, in the height that is left.
    int menuBarHeight() const { return menuBarHeight_; }

    // Part of the panel's opening, once its minimum size is set: a stored width or height below the
    // minimum is raised to it in the preferences, the stored frame becomes the window's frame, the
    // window is kept on its screen and moved off the other panels and the documents' menu bars.
    void placeAtStoredFrame();

    // A close request, by the close box or by the quit: true cancels the close. Unless the program
    // is quitting the panel hides and the close is cancelled; the panel keeps its state and its
    // place.
    virtual bool Event_CancelClose(bool quitting);
    // The close for real, after the frame was stored; the panel is destroyed afterwards.
    virtual void Event_Close() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape is no close request here: a panel closes only by its close box or the quit.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void storeFrame();
    void showMenuBar(bool shown);

    FrameSetting frame_;
    bool shownOnce_ = false;
    bool opening_ = true;
    QMenuBar* menuBar_ = nullptr;
    int menuBarHeight_ = 0;
    bool grewDown_ = false;
};
