// The Save page: the encoding, the extended attribute, the line breaks with the CP932 and
// MacJapanese overrides, and the forced ".txt" that saving starts from. Each control stores its
// preference the moment the user changes it.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class SmallCheckBox;
class SmallLabel;

class SaveSettingControl : public QWidget {
    Q_OBJECT
public:
    explicit SaveSettingControl(QWidget* parent = nullptr);

    // Fills the controls from the preferences without storing anything: a stored encoding without
    // a row shows Auto, a line break outside the rows shows none, and both stay stored as they are.
    void Event_Open();

    QLabel* Label1 = nullptr;
    SmallLabel* SmallLabel3 = nullptr;
    QComboBox* PopupSave = nullptr;
    QCheckBox* CheckBoxEA = nullptr;
    SmallLabel* SmallLabel1 = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    SmallCheckBox* CheckBoxCRLF = nullptr;
    SmallCheckBox* CheckBoxCR = nullptr;
    SmallLabel* SmallLabel2 = nullptr;
    QCheckBox* CheckBoxExtension = nullptr;

private:
    void PopupSave_Change(int row);
    void PopupMenu1_Change(int row);
};
