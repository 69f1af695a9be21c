// What the checkup windows ask of the layers above them: the preferences window's Open page lists
// the checkup items too, and follows their changes; the host that shows a checkup run and the sink
// that shows their alerts. The application answers it (see app/ui/AppLinks.h); the windows are
// given it by their maker.
#pragma once

namespace LongWork {
class Host;
}
namespace Other {
class AlertSink;
}

class CheckupServices {
public:
    virtual ~CheckupServices() = default;

    // After every change of the items made in the checkup panel or its item sheet: the preferences
    // window's page rebuilds its list from Checkup::ALL, when that window is open. The rebuild
    // writes nothing, and its ticks are not the user's, so it never rebuilds the checkup panel's
    // list in turn.
    virtual void refreshPrefsItemsPage() = 0;

    // The host that shows the checkup panel's long work (a checkup run).
    virtual LongWork::Host& longWorkHost() = 0;
    // The sink that shows the windows' alerts (the checkup file's reads and writes, an item's
    // exchange file, a pattern's check).
    virtual Other::AlertSink& alertSink() = 0;
};
