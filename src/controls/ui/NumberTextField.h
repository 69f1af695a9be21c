// A single-line field for digits: typed keys other than the ten digits and the editing keys
// (Home, End, Backspace, Tab, arrows, forward Delete) are swallowed, and text that arrives any
// other way (pasted, dropped, set by code) keeps its ASCII digits only, so a paste of "12a"
// inserts "12". Every signal of the line edit reaches the holder as usual.
#pragma once

#include <QLineEdit>

class NumberTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberTextField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
