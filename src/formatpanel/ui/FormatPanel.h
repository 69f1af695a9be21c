// The formatting panel: the user picks a formatting set in its pop-up, edits a working copy of the
// set's rows in its list, sees a red line while the copy differs from the stored set, is asked
// before unsaved edits are left, saves and runs the ticked rows on the current document. One
// panel, made on first use; its close box hides it and the quit closes it for real, which writes
// RecentFormatting.xml for the next opening.
#pragma once

#include "controls/ui/ListBoxGeneral.h"
#include "formatting/Formatting.h"
#include "formatting/OldUserSet.h"
#include "shared/ui/ToolPanel.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class AddRemoveButtons;
class FormatPanelServices;
class FormattingServices;
class ListBoxQB;
class QCheckBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class SettingButton;
class Window1;

// The set pop-up: item i stands for set i of Formatting::ALL, a set named "-" as a separator
// that keeps its index, each item tagged with its set's rows. Every change the user starts (a
// press, a key that moves the choice, the wheel) first asks the holder, which may take it.
class FormatSetPopup : public QComboBox {
    Q_OBJECT
public:
    explicit FormatSetPopup(QWidget* parent = nullptr);

    // Appends an item (a separator for "-") tagged with `rows`.
    void addSet(const QString& name, const QList<Formatting::RowClass>& rows);
    void clearSets();
    QList<Formatting::RowClass> rowTag(int index) const { return tags_.value(index); }
    void setRowTag(int index, const QList<Formatting::RowClass>& rows);

    // Asked before a user's change: true takes the event, and the choice stays as it is.
    std::function<bool()> MouseDown;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool taken();
    QList<QList<Formatting::RowClass>> tags_;
};

class FormatPanel : public ToolPanel, public forOldUserSet::ImportTarget {
    Q_OBJECT
public:
    // Makes and opens the panel (hidden): it registers itself, takes its stored frame, fills its
    // pop-up from Formatting.xml and restores the recent state. `services` opens its sheets;
    // `formatting` answers the checkup rows of its runs.
    FormatPanel(FormatPanelServices& services, FormattingServices& formatting);
    ~FormatPanel() override;

    // The panel while it exists, else null.
    static FormatPanel* current();
    // The panel, made with `services` and `formatting` when there is none, shown and brought to
    // the front.
    static FormatPanel* showPanel(FormatPanelServices& services, FormattingServices& formatting);

    // The document window of the latest run.
    QPointer<Window1> w;
    // True while the list's rows equal the stored set's (or no set is selected).
    bool isSame = true;
    // The row editor most recently opened from the kind menu.
    QPointer<QWidget> CFS;

    QCheckBox* CheckBoxSelection = nullptr;
    QPushButton* PushButton1 = nullptr;
    SettingButton* SettingButton1 = nullptr;
    FormatSetPopup* PopupFormSet = nullptr;
    AddRemoveButtons* CanvasListAddRemove = nullptr;
    ListBoxQB* Listbox1 = nullptr;

    // Every row's cells, top to bottom, and their check boxes.
    QList<QStringList> listRows() const;

    // Recomputes isSame from the list and the stored set, and repaints the mark.
    void setDifferentMark();
    // Runs the ticked rows that have a kind over the current document window (its selection when
    // Selection is ticked) as one undo step.
    void RunFormattingSet();

    // Re-reads Formatting.xml, rebuilds the pop-up and selects the stored index.
    void setFormattingSet();
    // Refills the list from the selected set's stored rows; the mark clears.
    void setListFromPopup();
    // Selects the pop-up item at `index` (-1 for none) and runs the selection's handling even when
    // it was already selected: the list is refilled and the index stored.
    void selectSet(int index);
    // The question before unsaved edits are left: 0 Save, 1 Cancel, 2 Discard Changes.
    int ShowAlertWillChange();
    // The selected set of Formatting::ALL becomes a new set of the list's rows that have a kind.
    void ReplaceSetClass();
    // Puts back the set and rows of RecentFormatting.xml.
    void setRecentFormattingSet();
    // Whether the stored set at `index` holds a row that runs another set.
    static bool IsHaveUserset(qsizetype index);
    // Inserts a copy of the selected row below it and selects the copy.
    void duplicateRow();
    // True while one of the panel's sheets is open. Nothing outside the sheet may change the list
    // then: a sheet that saves refills the list from the stored sets, and a row added meanwhile
    // would be lost.
    bool hasSheetOpen() const;

    // The old-set import's hold on the pop-up.
    void appendSetItem(const QString& name, const QList<Formatting::RowClass>& rows) override;
    QObject* alertParent() override { return this; }

    // Tags of the gear menu.
    enum GearTag {
        kSaveAs = 0,
        kSave = 1,
        kManage = 2,
        kDiscard = 3,
        kCheckAll = 4,
        kUncheckAll = 5,
        kCharacterClass = 6,
        kChangeName = 7,
        kDuplicate = 8,
        kImportOld = 10,
        kNew = 11
    };

protected:
    void Listbox1_Change();
    void Listbox1_CellTextPaint(int row, int column, ListBoxGeneral::CellText* text);
    void Listbox1_DoubleClick(int clickedRow);
    void Listbox1_KeyDown(QKeyEvent* event);
    void Listbox1_CellAction(int row, int column);
    void Listbox1_DropObject();
    void PushButton1_Action();
    void PopupFormSet_Change();
    bool PopupFormSet_MouseDown();
    void CanvasListAddRemove_Add();
    void CanvasListAddRemove_Remove();
    void SettingButton1_Action();

    void Event_Close() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void saveListAsSet(); // ReplaceSetClass, Formatting.xml, the mark
    void openRowEditor();
    QMenu* buildKindMenu(QWidget* parent);
    void addUserSets(QMenu* userSets); // the kind menu's other sets
    void focusListAfterPairPress();

    FormatPanelServices& services_;
    FormattingServices& formatting_;
};
