// The base of the sheets that name a saved entry (a theme, a formatting set): a name field that
// refuses a typed period, a message line that says when the name is taken, Cancel, and Save,
// enabled only for a name that may be saved. What is proposed and what Save does are the
// subclass's.
#pragma once

#include "shared/ui/SheetWindow.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

class NamingSheet : public SheetWindow {
    Q_OBJECT
public:
    ~NamingSheet() override;

    // Registers the sheet, fills the taken names and puts the proposal into the field.
    void Event_Open();

    QLabel* Label1 = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;

    // Cleans the field's name and saves it when it may be saved; otherwise the sheet stays open
    // showing why.
    void SaveButton_Action();

protected:
    // `alive` is the registry entry of the sheet, set while it is open; `fieldName` names the
    // name field for lookups, `placeholder` is shown while it is empty.
    NamingSheet(QWidget* parent, QPointer<PanelWindow>& alive, const QString& sheetName,
                const QString& fieldName, const QString& placeholder);

    // Fills takenNames and returns the name to propose, empty when there is none.
    virtual QString proposeName() = 0;
    // Saves `name`, a cleaned name that may be saved; the sheet then closes.
    virtual void saveName(const QString& name) = 0;

    // Clears the registry entry when it is this sheet.
    void leaveAlive();

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* nameField = nullptr;
    // The names a new name must not repeat (letter case ignored), filled when the sheet opens.
    QStringList takenNames;

private:
    // Sets the Save button and the message line for `text`; true when it may be saved.
    bool showCheck(const QString& text);

    QPointer<PanelWindow>& alive_;
};
