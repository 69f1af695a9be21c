// The sheet that manages the formatting sets, attached to the formatting panel: it reorders (by
// dragging), deletes, adds separators, exports one set to a ".set" file and imports one, all on a
// working list of the set objects that only Save makes Formatting::ALL, the panel's pop-up and
// Formatting.xml. Export alone writes at once; Cancel drops the list.
#pragma once

#include "controls/ui/ManagingSheet.h"
#include "formatting/Formatting.h"

#include <QHash>
#include <QPointer>

class FormatPanel;
class FormatPanelServices;

class FormatManageSheet : public ManagingSheet {
    Q_OBJECT
public:
    // The failures of Formatting.xml's write and of a set's export and import are shown through the
    // alertSink() of `services` (those the sheet is opened through).
    FormatManageSheet(FormatPanel* panel, FormatPanelServices& services);

    SheetListBox* const ListboxSets = list;

    // The set of a row: the very set of Formatting::ALL, or one the sheet made or imported.
    Formatting::SetPtr setOf(int row) const;
    // The sets of the rows, top to bottom.
    QList<Formatting::SetPtr> listSets() const;

    void addSeparator() override;
    // Asks for a file name and writes the selected row's set there as a ".set" file; nothing
    // without a selection. Returns at once, the dialog open on the sheet.
    void ExportSet();
    // Asks for a ".set" file and adds its set, when it has rows, as a new last row, unselected,
    // with an id no set of the list or of Formatting::ALL has. Returns at once.
    void ImxportSet();
    void SaveButton_Action() override;

protected:
    // Lists Formatting::ALL, the pop-up's selected set marked; then takes the stored size. With
    // no sets the list stays empty at the built-in size.
    void fillList() override;
    bool separatorAllowed() const override { return true; }
    void exportSelected() override { ExportSet(); }
    void importEntry() override { ImxportSet(); }
    void forgetEntry(const QString& key) override { sets_.remove(key); }
    void addDefaultRow() override;

private:
    void addSetRow(const Formatting::SetPtr& set, bool marked = false);
    // The sets of Formatting::ALL and of the rows, whose ids a new set must not repeat.
    QList<Formatting::SetPtr> knownSets() const;

    QPointer<FormatPanel> panel_;
    FormatPanelServices& services_;
    QHash<QString, Formatting::SetPtr> sets_; // by the key in a row's hidden cell
};
