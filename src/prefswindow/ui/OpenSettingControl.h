// The Open page: the encoding preselected for opening, line breaks to LF, composition, and which
// checkup items run. The preferences are stored the moment the user changes them; a tick in the
// checkup list writes Checkup.xml at once and brings the checkup panel's list in step.
#pragma once

#include <QWidget>

class ListBoxGeneral;
class QCheckBox;
class QComboBox;
class QLabel;
class ShellServices;
class SmallLabel;

class OpenSettingControl : public QWidget {
    Q_OBJECT
public:
    // A failed write of Checkup.xml is shown through the alertSink() of `shell`.
    explicit OpenSettingControl(ShellServices& shell, QWidget* parent = nullptr);

    // Fills the controls from the preferences and the list from the checkup items, storing
    // nothing: a stored encoding without a row shows Auto and stays stored as it is.
    void Event_Open();

    // Row i stands for Checkup::ALL[i]: cell 0 its display name with the box ticked when Use is
    // "1", cell 1 empty, cells 2 and 3 (hidden) its Default and Use. Writes nothing, and its ticks
    // are not the user's, so the checkup panel is left alone.
    void SetList();

    QLabel* Label1 = nullptr;
    SmallLabel* SmallLabel4 = nullptr;
    QComboBox* PopupOpen = nullptr;
    SmallLabel* SmallLabel1 = nullptr;
    QCheckBox* CheckBoxReplaceLF = nullptr;
    SmallLabel* SmallLabel2 = nullptr;
    QCheckBox* CheckBoxComposite = nullptr;
    SmallLabel* SmallLabel3 = nullptr;
    ListBoxGeneral* ListBox1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PopupOpen_Change(int row);
    // A check box the user clicked: only clicks come here, never the list's refilling.
    void ListBox1_CellAction(int row, int column);

    ShellServices& shell_;
};
