// The other programs of the drag-and-drop tests on a real X server (tests/support/peers): a plain
// Qt Widgets program the tests build, a plain GTK 3 program in Python and a plain Xlib program in C
// that the tests build, each started for a case and ended with it, waited for by the step's event
// loop; a drag by real pointer input (DragActors.h); and a text view to drag from or onto.
#pragma once

#include "DesktopSession.h"
#include "DragActors.h"
#include "DragWindows.h"
#include "TestSupport.h"
#include "XStep.h"

#include "editor/ui/QuimbrelTextView.h"

#include <QTest>

#include <functional>
#include <memory>

namespace dndpeer {

// Another program of a drag-and-drop test, which the step's event loop waits for.
class Peer : public PeerProgram {
public:
    using PeerProgram::PeerProgram;

    // Runs the event loop until `condition` holds, reading what the peer printed meanwhile; false
    // at once when the peer has ended.
    bool until(const std::function<bool()>& condition, int timeoutMs = desk::kTimeoutMs) {
        xstep::spinUntil(
            [&] {
                read();
                return condition() || !running();
            },
            timeoutMs);
        read();
        return condition();
    }
    bool shown() {
        return until([this] { return !window.isEmpty(); });
    }
};

// A window with a text view holding `text`, shown and exposed at the screen's top left (the peers'
// windows stand beside it), with the caret at the text's end or all of the text selected.
enum class Selected { Nothing, All };
inline std::unique_ptr<QuimbrelTextView> shownView(const QString& text,
                                                   Selected selected = Selected::Nothing) {
    auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
    view->resize(600, 400);
    view->move(0, 0);
    view->show();
    view->setString(text);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), desk::kTimeoutMs));
    if (selected == Selected::All)
        view->setSelectedRange(0, text.size());
    else
        view->setSelectedRange(text.size(), 0);
    return view;
}

} // namespace dndpeer
