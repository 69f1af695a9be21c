// What the formatting panel asks of the layers above it: the sheets it opens, each shown modal on
// the panel, which the formatting sheets' subsystem makes, and the sink that shows its alerts (and
// those of the sheets opened through it). The application answers them (see app/ui/AppLinks.h);
// the panel is given it by its maker.
#pragma once

#include <functional>

class FormatPanel;
class QWidget;

namespace Other {
class AlertSink;
}

class FormatPanelServices {
public:
    virtual ~FormatPanelServices() = default;

    // The row editor on the panel's selected row (target 1, set before the call).
    virtual QWidget* showRowEditor(FormatPanel* panel) = 0;
    // The naming sheet in `mode` (0 duplicates the current set, 1 renames it, 2 makes a new one)
    // and the managing sheet: each returns at once and runs `closed` once it has closed, whether
    // saved or cancelled.
    virtual void showNameSheet(FormatPanel* panel, int mode, std::function<void()> closed) = 0;
    virtual void showManageSheet(FormatPanel* panel, std::function<void()> closed) = 0;
    // The character class sheet; one open already is brought forward instead. The panel
    // recomputes its unsaved-changes mark once the sheet has closed.
    virtual void showCharClassSheet(FormatPanel* panel) = 0;

    // The sink that shows the panel's alerts (the sets file's reads and writes, the question before
    // edits are left, the import of the old sets).
    virtual Other::AlertSink& alertSink() = 0;
};
