// The checkup panel: the items with their hit counts above a splitter, the hits of the selected
// item below it. One panel, made on first use; its close box hides and resets it.
#pragma once

#include "checkup/CheckupRun.h"
#include "shared/ui/ToolPanel.h"

#include <QPointer>

namespace Other {
class AlertSink;
}
class CheckupServices;
class SmallSplitter;
class Window1;

namespace Checkup {

class ContainerResult;
class ContainerSetting;

class CheckupPanel : public ToolPanel {
    Q_OBJECT
public:
    // Makes and opens the panel (hidden): it registers itself, takes its stored frame and splitter
    // position and fills its list of items. `services` hears of every change of the items, shows
    // the runs as long work and shows the panel's alerts.
    explicit CheckupPanel(CheckupServices& services);
    ~CheckupPanel() override;

    // The panel while it exists, else null.
    static CheckupPanel* current();
    // The panel, made with `services` when there is none, shown and brought to the front.
    static CheckupPanel* showPanel(CheckupServices& services);

    // The document window the last run examined; null after a reset or once that window closed.
    QPointer<Window1> TargetWin;

    ContainerSetting* ContainerSetting1 = nullptr;
    SmallSplitter* SmallSplitter1 = nullptr;
    ContainerResult* ContainerResult1 = nullptr;

    // The run over the current document window: composes it first when the preference says so,
    // then lists every enabled item's hits in its row and refills the results of the selected row.
    void CheckupStart();
    // The same items run again over TargetWin as it now reads, without composing it: after an
    // edit of the panel's own, the counts and hits show what is left.
    void CheckupAgainOnTarget();
    // The code points of TargetWin's selection under the results, each token equal to the hit's
    // code point in red. The Delete button is disabled when the selection is empty or no token
    // equals it.
    void ShowCodepointInSelection(const MatchClass& hit);
    // Where the panel's alerts go.
    Other::AlertSink& alertSink();
    // The reset: no target, no results, no counts, the labels as at first, Delete disabled.
    void Initialize();
    // While no run has examined a window, the title label names the window the next Update
    // examines: the current document window, in grey, or nothing without one. Called when the
    // current window changes.
    void showCurrentWindowName();

protected:
    bool Event_CancelClose(bool quitting) override;
    void Event_Close() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void runOn(Window1* target, bool compose);
    void SmallSplitter1_MouseDrag(int x, int y);
    // The panes on either side of the splitter, as wide as the window; the results take the rest
    // of the height.
    void layoutPanes();
    // The menu bar's height the panes were last laid out below.
    int laidOutBar_ = 0;
    void setSplitterTop(int top);

    CheckupServices& services_;
};

} // namespace Checkup
