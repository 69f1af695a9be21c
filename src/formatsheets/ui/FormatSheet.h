// The row editor: a sheet in which the user edits one find/replace row (literal, PCRE or Perl)
// of the formatting panel's list or the stock window's list, or makes a new one from the find
// panel's fields, checks its syntax and saves it back into that list.
#pragma once

#include "find/ui/FindServices.h"
#include "shared/Alerts.h"
#include "shared/ui/Alive.h"
#include "shared/ui/SheetWindow.h"

#include <QPointer>

class FormatPanel;
class ListBoxQB;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SmallLabel;
class StockPanel;
class SuperTextArea;
class TextAreaFind;

class FormatSheet : public SheetWindow {
    Q_OBJECT
public:
    // Makes the sheet over `parent` (the window that opens it) for what it edits (`target`, a
    // FormatSheetRules::Target code) and opens it. `find` is what the stock window it shows for a
    // new stock item is made with.
    FormatSheet(QWidget* parent, qint64 target, FindServices& find);
    ~FormatSheet() override;

    // Makes a row editor over `parent` for `target`, and shows it.
    static FormatSheet* showOn(QWidget* parent, qint64 target, FindServices& find);

    // The target code the sheet was made for.
    qint64 target() const { return target_; }

    // Controls, by their names.
    QWidget* Canvas1 = nullptr;
    QCheckBox* CheckIgnoreCase = nullptr;
    QCheckBox* CheckRegEx = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* NameTextField = nullptr;
    QPushButton* PushButton1 = nullptr; // Auto
    QFrame* Separator1 = nullptr;
    QPushButton* PushButtonSave = nullptr;
    QPushButton* PushButtonCancel = nullptr;
    QRadioButton* RadioButtonPCRE = nullptr;
    QRadioButton* RadioButtonPerl = nullptr;
    SuperTextArea* NoteTextField = nullptr;
    TextAreaFind* findTextArea = nullptr;
    SmallLabel* Label1 = nullptr;
    SmallLabel* Label2 = nullptr;
    TextAreaFind* replaceTextArea = nullptr;
    QPushButton* PushButtonExam = nullptr;

    // Save: writes the row into the target's list and closes; stays open (the name cleaned) when
    // there is no list, no row to write, or the target's window is gone.
    void PushButtonSave_Action();
    // Cancel: closes; nothing is written.
    void PushButtonCancel_Action();
    // Exam: "syntax OK" or the error text of PCRE (case not ignored) or of perl -c, in an alert on
    // this sheet.
    void PushButtonExam_Action();
    // Auto: the name from the find (and, but in Perl mode, the replace) text.
    void PushButton1_Action();

    // The layouts of the upper zone; neither reads the mode.
    void SetForPCRE();
    void SetForPerl();
    void setReplaceTextAreaEnabled(bool enabled);
    void checkSaveEnable();
    // Fits the two text areas and their labels to the sheet's height.
    void ResizeTextAreaHeight();

    bool findTextAreaFocused() const override;
    bool replaceTextAreaFocused() const override;

public Q_SLOTS:
    // Escape closes nothing: the sheet ends by its two buttons only.
    void reject() override {}
    void done(int result) override;

protected:
    void Activate() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Event_Open();
    void adaptToJapanese();
    void fitExam();
    int examTop() const;
    void loadFromList(ListBoxQB* list, int row);
    void loadFromFindPanel();
    void anchorToRight(QWidget* control, bool stretches);
    void layoutWidths();
    void Event_Resized();

    void CheckRegEx_Action();
    void RadioButtonPCRE_Action();
    void RadioButtonPerl_Action();
    void NameTextField_TextChange();
    bool fieldTab(QWidget* field, bool backward);
    bool perlInForce() const;

    struct Anchor {
        QWidget* control;
        bool stretches; // keeps both edges: the width follows the sheet's
        int rightGap;   // distance of its right edge to the container's, as designed
    };
    QList<Anchor> anchors_;

    const qint64 target_;
    FindServices& find_;
    // What the sheet's text areas show their alerts through: the alertSink() of find_.
    Other::AlertsThrough<FindServices> areaAlerts_;
    QPointer<FormatPanel> formatPanel_;
    QPointer<StockPanel> stockPanel_;
    int row_ = -1; // the list row the sheet was opened on (targets 1 and 2)
    bool closed_ = false;
};
