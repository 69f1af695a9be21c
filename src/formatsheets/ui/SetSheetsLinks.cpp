#include "formatsheets/ui/SetSheetsLinks.h"

#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/ui/FormatManageSheet.h"
#include "formatsheets/ui/FormatNameSheet.h"

namespace SetSheetsLinks {

namespace {

// The sheet's open handler runs before it is shown, as a window's open event does.
template <typename Sheet> void show(FormatPanel* panel, std::function<void()> closed) {
    auto* sheet = new Sheet(panel);
    sheet->Event_Open();
    sheet->openSheet([closed = std::move(closed)](int) {
        if (closed) closed();
    });
}

} // namespace

void install() {
    FormatPanel::sheets.nameSheet = show<FormatNameSheet>;
    FormatPanel::sheets.manageSheet = show<FormatManageSheet>;
}

} // namespace SetSheetsLinks
