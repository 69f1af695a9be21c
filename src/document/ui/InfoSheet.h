// The information sheet: the rows and characters of the document and the characters of its
// selection, shown attached to the document window that asked, with one Close button.
#pragma once

#include "document/InfoCounts.h"
#include "shared/ui/SheetWindow.h"

class QLabel;
class QPushButton;
class Window1;

class InfoSheet : public SheetWindow {
    Q_OBJECT
public:
    explicit InfoSheet(QWidget* parent = nullptr);
    ~InfoSheet() override;

    // Writes the counts into the sheet and shows it on `window`, modal to that window. One sheet
    // exists at a time: one still open on another window is closed first.
    static InfoSheet* showCounts(Window1* window, const InfoCounts::Counts& counts);

    QLabel* LabelCountRows = nullptr;
    QLabel* LabelCountCharA = nullptr;
    QLabel* LabelCountCharB = nullptr;
    QLabel* LabelCountCharC = nullptr;
    QPushButton* PushButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
