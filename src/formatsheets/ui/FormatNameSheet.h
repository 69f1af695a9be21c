// The sheet that names a formatting set, attached to the formatting panel. By
// Formatting::SetNameSheetMode it saves the current set's stored rows under a new name (0),
// renames the current set (1) or makes a new empty set (2); each Save changes Formatting::ALL,
// the panel's pop-up and Formatting.xml together.
#pragma once

#include "formatting/Formatting.h"
#include "shared/ui/SheetWindow.h"

#include <QPointer>
#include <QStringList>

class FormatPanel;
class QLabel;
class QLineEdit;
class QPushButton;

class FormatNameSheet : public SheetWindow {
    Q_OBJECT
public:
    explicit FormatNameSheet(FormatPanel* panel);
    ~FormatNameSheet() override;

    // Registers the sheet, fills the taken names and puts the mode's proposal into the field.
    void Event_Open();

    QLineEdit* TextFieldSetName = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;

    // The names a new name must not repeat (letter case ignored), filled when the sheet opens.
    QStringList arrSetNames;

    void SaveButton_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // Sets the Save button and the message line for `text`; true when it may be saved.
    bool showCheck(const QString& text);
    void appendSet(const QString& name, const QList<Formatting::RowClass>& rows);
    void renameSet(int index, const QString& name);

    QPointer<FormatPanel> panel_;
};
