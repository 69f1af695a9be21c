// The New-document page: line wrap, reading speed and the two margins that document windows made
// afterwards start with. Each control stores its preference the moment the user changes it.
#pragma once

#include <QWidget>

class NumberTextField;
class QCheckBox;
class QLabel;

class NewSettingControl : public QWidget {
    Q_OBJECT
public:
    explicit NewSettingControl(QWidget* parent = nullptr);

    // Fills the controls from the preferences without storing anything.
    void Event_Open();

    QLabel* Label1 = nullptr;
    QCheckBox* CheckBoxLineWrapText = nullptr;
    QCheckBox* CheckBoxReadingSpeed = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    NumberTextField* TextFieldMarginLR = nullptr;
    QLabel* Label5 = nullptr;
    NumberTextField* TextFieldMarginTB = nullptr;
};
