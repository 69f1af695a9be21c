// The upper pane of the checkup panel: the checkup items as a check list with the hit counts of
// the last run, the Update button, the Composite check box, the title of the examined document,
// adding and removing items and the gear menu (export, import, check or uncheck all).
#pragma once

#include "checkup/CheckupRun.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class AddRemoveButtons;
class CheckupServices;
class ListBoxGeneral;
class QCheckBox;
class QLabel;
class QPushButton;
class SettingButton;

namespace Checkup {

class CheckupPanel;

class ContainerSetting : public QWidget {
    Q_OBJECT
public:
    // Gear menu tags.
    enum GearTag { kExport = 0, kImport = 1, kCheckAll = 2, kUncheckAll = 3 };

    // `services` hears of every change of the items made here or in the item sheet.
    ContainerSetting(CheckupServices& services, QWidget* parent);

    // The pane's opening: the list, the Composite box from the preference, the Japanese layout.
    void Event_Open();

    CheckupPanel* w = nullptr; // the panel holding the pane

    QPushButton* PushButtonUpdate = nullptr;
    QCheckBox* CheckBoxComposite = nullptr;
    // Row i is Checkup::ALL[i]: cell 0 the display name with the box ticked when Use is "1",
    // cell 1 the hit count of the last run, cells 2 and 3 (hidden) Default and Use.
    ListBoxGeneral* ListBox1 = nullptr;
    AddRemoveButtons* AddRemoveButtons1 = nullptr;
    SettingButton* SettingButton1 = nullptr;
    QLabel* LabelWindowName = nullptr;

    // Rebuilds the list from Checkup::ALL: no selection, no counts, no hits. Writes nothing.
    void SetList();
    // Ticks or unticks every item and writes Checkup.xml once; counts and hits stay.
    void CheckAllOnOff(bool on);

    // The hits of row i in the last run; null when the item did not run.
    std::shared_ptr<const HitList> rowTag(int row) const;
    void setRowTag(int row, std::shared_ptr<const HitList> hits);
    // The run's title label: the examined window's title in black; else the title of the window a
    // run would examine in grey, or nothing.
    void setWindowName(const QString& title, bool examined);

    // Gear menu actions, as choosing them does.
    void gearMenuAction(int tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ListBox1_CellAction(int row, int column);
    void ListBox1_Change();
    void ListBox1_DoubleClick();
    void AddRemoveButtons1_Add();
    void AddRemoveButtons1_Remove();
    void SettingButton1_Action();
    void layoutControls();
    // The counts' column as wide as its widest count, none while it holds none: each row's count
    // is measured when it changes (countsChanged: rows `first` to `last`), every row's when the
    // rows were made anew or reordered (measureCounts).
    void countsChanged(int first, int last);
    void measureCounts();
    void fitCountColumn();

    CheckupServices& services_;
    QList<std::shared_ptr<const HitList>> tags_; // one per row
    std::vector<int> countWidths_;                // the width each row's count needs, one per row
    bool doingCheckAll = false;
    bool japanese_ = false;
};

} // namespace Checkup
