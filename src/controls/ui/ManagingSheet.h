// The base of the sheets that manage a list of saved entries (themes, formatting sets): a list
// reordered by dragging, Cancel, Save and a gear button whose menu deletes, adds a separator,
// exports and imports. Each row carries hidden cells: the key of its entry, which the subclass
// keeps, and the mark of the entry selected when the sheet opened. The stored size is taken on
// open and written back on close.
#pragma once

#include "controls/ui/SheetListBox.h"
#include "shared/ui/SheetWindow.h"

#include <QPointer>
#include <QStringList>

class AdvanceButton;
class QPushButton;

class ManagingSheet : public SheetWindow {
    Q_OBJECT
public:
    ~ManagingSheet() override;

    // Registers the sheet and lists the entries.
    void Event_Open();

    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;
    AdvanceButton* SettingButton1 = nullptr;

    // Whether the row stands for the entry selected when the sheet opened.
    bool isMarkedRow(int row) const;

    // Tags of the gear menu.
    enum GearTag { TagDelete = 0, TagExport = 1, TagImport = 2, TagAddSeparator = 3 };

    void SettingButton1_Action();
    // Deletes the selected row; a list left without an entry gets the default one.
    void DeletSelectRow();
    virtual void addSeparator() = 0;
    virtual void SaveButton_Action() = 0;

protected:
    // `alive` is the registry entry of the sheet, set while it is open; `storedWidth` and
    // `storedHeight` take the sheet's size when it closes; `listName` names the list for lookups.
    ManagingSheet(QWidget* parent, QPointer<PanelWindow>& alive, qint64& storedWidth, qint64& storedHeight,
                  const QString& sheetName, const QString& listName);

    // The least size the sheet takes.
    static constexpr int kMinimumWidth = 270;
    static constexpr int kMinimumHeight = 150;

    // Lists the entries, the selected one marked, and takes the stored size.
    virtual void fillList() = 0;
    // Whether the gear menu offers a separator now.
    virtual bool separatorAllowed() const = 0;
    virtual void exportSelected() = 0;
    virtual void importEntry() = 0;
    // Drops the entry of a row that is deleted.
    virtual void forgetEntry(const QString& key) = 0;
    // Adds the entry a list without one gets.
    virtual void addDefaultRow() = 0;

    // Adds a row named `name`, marked or not, with a fresh key, and returns the key.
    QString addKeyedRow(const QString& name, bool marked);
    QString rowKey(int row) const;
    QStringList rowNames() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

    SheetListBox* list = nullptr;

private:
    QPointer<PanelWindow>& alive_;
    qint64& storedWidth_;
    qint64& storedHeight_;
    int nextKey_ = 0;
};
