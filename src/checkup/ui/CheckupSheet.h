// The sheet in which the user edits the name and pattern of one checkup item and checks the
// pattern's syntax; a shipped item opens read-only.
#pragma once

#include "checkup/Checkup.h"
#include "checkup/ui/CheckupServices.h"
#include "shared/Alerts.h"
#include "shared/ui/SheetWindow.h"

class QLineEdit;
class QPushButton;
class SuperTextArea;

namespace Checkup {

class CheckupSheet : public SheetWindow {
    Q_OBJECT
public:
    // The sheet over `panel` for the item of row `row`, filled from it; `builtIn` locks it.
    // `services` hears of a saved change.
    CheckupSheet(QWidget* panel, int row, bool builtIn, CheckupServices& services);
    ~CheckupSheet() override;

    QLineEdit* TextFieldName = nullptr;
    SuperTextArea* TextAreaRegEx = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* PushButton2 = nullptr; // Cancel
    QPushButton* PushButtonExam = nullptr;

    // Save: the name (empty becomes "empty") and the pattern, exactly as typed, go into the item of
    // the row the sheet was opened for and into that row's caption; Checkup.xml is written. When
    // that row no longer holds the item it was opened for, nothing changes. The sheet closes.
    void SaveButton_Action();
    // Exam: "syntax OK", or "syntax error" with the engine's message, in a message on the sheet.
    void PushButtonExam_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showInvisibles();

    int row_;
    CheckupServices& services_;
    // What the sheet's text area shows its alerts through: the alertSink() of services_.
    Other::AlertsThrough<CheckupServices> areaAlerts_;
    CheckupClass item_; // the item as it was when the sheet opened
};

} // namespace Checkup
