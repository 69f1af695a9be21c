/*
 * Carries out the naming sheet's modes on Formatting::ALL. proposeName fills the taken names and
 * suggests a name from the pop-up's current set. saveName dispatches by mode, either to appending
 * a set (an empty new one, or a copy of the current set's stored rows) or to renaming the current
 * set. Each append or actual rename writes Formatting.xml through the services' alert sink. Then,
 * while the panel still exists, it brings the panel's pop-up into line and selects the changed
 * set.
 */
#include "formatsheets/ui/FormatNameSheet.h"

#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/SetNames.h"
#include "formatting/FormattingFile.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/ui/Alive.h"

FormatNameSheet::FormatNameSheet(FormatPanel* panel, int mode, FormatPanelServices& services)
    : NamingSheet(panel, Alive::myFormatNameSheet, QStringLiteral("FormatNameSheet"),
                  QStringLiteral("TextFieldSetName"), Localized::kInputSetName()),
      panel_(panel), mode_(mode), services_(services) {}

QString FormatNameSheet::proposeName() {
    QString currentName;
    // With no sets or no panel, the taken names keep their previous contents and the proposal is
    // built from an empty current name.
    if (!Formatting::ALL.isEmpty() && panel_) {
        const int current = panel_->PopupFormSet->currentIndex();
        // The pop-up's index is used directly as an index into Formatting::ALL, so both are taken
        // to run in the same order; an out-of-range index or a null entry leaves the current name
        // empty.
        if (current >= 0 && current < Formatting::ALL.size() && Formatting::ALL.at(current))
            currentName = Formatting::ALL.at(current)->setname;
        arrSetNames = SetNames::takenNames(Formatting::ALL, mode_, current);
    }
    return SetNames::proposal(mode_, currentName, arrSetNames, LocalizedMenu::kCopy(),
                              Localized::kUntitled());
}

void FormatNameSheet::saveName(const QString& name) {
    // Once the panel is gone the index is -1, so SaveAs copies no rows and Rename returns without
    // change.
    const int current = panel_ ? panel_->PopupFormSet->currentIndex() : -1;
    // Only modes from SaveAs to New reach the switch; any other value saves nothing.
    if (mode_ < SetNames::SaveAs || mode_ > SetNames::New) return;
    switch (SetNames::Mode(mode_)) {
    case SetNames::New:
        appendSet(name, {});
        break;
    case SetNames::SaveAs:
        // The stored rows of the current set, not the panel's working rows.
        appendSet(name, current >= 0 ? panel_->PopupFormSet->rowTag(current) : QList<Formatting::RowClass>());
        break;
    case SetNames::Rename:
        renameSet(current, name);
        break;
    }
}

void FormatNameSheet::appendSet(const QString& name, const QList<Formatting::RowClass>& rows) {
    const Formatting::SetPtr set = SetNames::newSet(name, Formatting::ALL);
    set->arrRow = rows;
    // The new set goes last, matching the pop-up item appended below at index count() - 1.
    Formatting::ALL.append(set);
    Formatting::SaveFormattingXML(
        services_.alertSink()); // reports its own failure; the new set stays in the list
    if (!panel_) return;
    panel_->PopupFormSet->addSet(set->setname, set->arrRow);
    // Selecting the last item relies on the pop-up having had as many items as Formatting::ALL
    // before the append.
    panel_->selectSet(panel_->PopupFormSet->count() - 1);
}

void FormatNameSheet::renameSet(int index, const QString& name) {
    // The panel offers renaming only with a set chosen; without one there is nothing to rename.
    if (index < 0 || index >= Formatting::ALL.size() || !Formatting::ALL.at(index)) return;
    const Formatting::SetPtr set = Formatting::ALL.at(index);
    // When renameChanges reports no change, nothing is written and the pop-up is left alone.
    if (!SetNames::renameChanges(set->setname, name)) return;
    set->setname = name;
    Formatting::SaveFormattingXML(services_.alertSink());
    if (!panel_) return;
    // The item is made anew, so that its text and row tag follow the set.
    panel_->PopupFormSet->clearSets();
    // A null entry still gets an item, with an empty name and no rows, so pop-up indexes keep
    // matching Formatting::ALL and `index` can be selected again.
    for (const Formatting::SetPtr& each : std::as_const(Formatting::ALL))
        panel_->PopupFormSet->addSet(each ? each->setname : QString(),
                                     each ? each->arrRow : QList<Formatting::RowClass>());
    panel_->selectSet(index);
}

void FormatNameSheet::done(int result) {
    leaveAlive();
    SheetWindow::done(result);
}
