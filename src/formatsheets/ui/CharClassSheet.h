// The sheet of the five character classes that the built-in conversions use: one field and one
// Restore Defaults button per class; Save checks and stores all five and writes
// CharacterClasses.xml, Cancel changes nothing. Neither Return nor Escape presses a button.
#pragma once

#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/CharClassRules.h"
#include "shared/Alerts.h"
#include "shared/ui/SheetWindow.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class SuperTextArea;

class CharClassSheet : public SheetWindow {
    Q_OBJECT
public:
    // The sheet on `parent` (the formatting panel), registered and filled from the classes in force.
    // Its alerts are shown through the alertSink() of `services` (those it is opened through).
    CharClassSheet(QWidget* parent, FormatPanelServices& services);
    ~CharClassSheet() override;

    QLineEdit* TextField1 = nullptr;
    QLineEdit* TextField2 = nullptr;
    QLineEdit* TextField3 = nullptr;
    QLineEdit* TextField4 = nullptr;
    SuperTextArea* TextArea1 = nullptr;
    // Members 0 to 4, one per class in the fields' order.
    std::array<QPushButton*, CharClassRules::kClassCount> PushButtonRestore{};
    QPushButton* PushButtonCancel = nullptr;
    QPushButton* PushButtonSave = nullptr;

    // The text of the field of class `index` (0 to 4), and setting it.
    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);

    // The built-in value of the pressed button's class into that class's field; nothing else.
    void PushButtonRestore_Action(int index);
    // Each field as one line, an empty one as its built-in value; when every class compiles alone
    // and in a look-behind and is one bracket expression, the five become the classes in force,
    // CharacterClasses.xml is written (also when nothing changed) and the sheet closes. Otherwise
    // the first class refused is said, its field takes the focus and nothing is stored.
    void PushButtonSave_Action();
    // Closes; the classes in force and the file stay as they were.
    void PushButtonCancel_Action();

    // Escape asks for this: it does nothing, since only Cancel closes without saving.
    void reject() override;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field(int index) const;
    void Event_Open();

    FormatPanelServices& services_;
    // What the sheet's text area shows its alerts through: the alertSink() of services_.
    Other::AlertsThrough<FormatPanelServices> areaAlerts_;
};
