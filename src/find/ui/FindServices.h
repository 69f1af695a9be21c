// What the find panel and the stock window ask of the layers above them: the row editor, which the
// formatting sheets' subsystem makes, the formatting panel's state and set name, the host that
// shows their long work and the sink that shows their alerts. The application answers them (see
// app/ui/AppLinks.h); the panels are
// given it by their maker.
#pragma once

#include <QString>

class FindPanel;
class QWidget;
class StockPanel;
namespace LongWork {
class Host;
}

namespace Other {
class AlertSink;
}

class FindServices {
public:
    virtual ~FindServices() = default;

    // The row editor over the find panel for `target` (4: a new row of the formatting panel's set,
    // 3: a new stock item).
    virtual QWidget* showRowEditorOnFindPanel(FindPanel* panel, qint64 target) = 0;
    // The row editor on the stock window's selected row: it reads the row and, when the user saves
    // it, writes it back and calls SaveStock.
    virtual QWidget* showRowEditorOnStock(StockPanel* panel) = 0;
    // Whether the formatting panel exists, shown or hidden.
    virtual bool formatPanelExists() = 0;
    // Whether a new row may go into the formatting panel's list now: the panel exists and no sheet
    // is open on it (a sheet owns the list until it closes).
    virtual bool formatPanelListFree() = 0;
    // The name of the set the formatting panel shows, hidden or not; empty without the panel.
    virtual QString CurrentSetName() = 0;

    // The host that shows the find panel's long work (a Replace All).
    virtual LongWork::Host& longWorkHost() = 0;
    // The sink that shows the panels' alerts (the stock's reads and writes, the questions before
    // edits are left, a result too large for the memory available).
    virtual Other::AlertSink& alertSink() = 0;
};
