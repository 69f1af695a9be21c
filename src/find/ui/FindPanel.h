// The find panel: a floating tool window with the find and replace fields, the five command
// buttons, the four options, the font-size arrows, the gear menu, the look-around pull-down and
// the message bubble.
#pragma once

#include "find/FindCommands.h"
#include "find/ui/FindBubble.h"
#include "find/ui/FindServices.h"
#include "shared/Alerts.h"
#include "shared/ui/Alive.h"
#include "shared/ui/ToolPanel.h"

#include <QPointer>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class SettingButton;
class TextAreaFind;

// The framework's small arrow: a 10 × 10 triangle pointing up or down that reports presses.
class PopupArrow : public QWidget {
    Q_OBJECT
public:
    PopupArrow(bool up, QWidget* parent);
    QSize sizeHint() const override { return {10, 10}; }

Q_SIGNALS:
    void MouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool up_;
};

class FindPanel : public ToolPanel, public FindMessages {
    Q_OBJECT
public:
    // The one panel, made (and opened) on the first call with `services` for its calls upward.
    static FindPanel* instance(FindServices& services);
    // The panel when it exists, else null.
    static FindPanel* existing();

    // Controls, by their names.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Canvas1 = nullptr;
    QPushButton* ButtonNext = nullptr;
    QPushButton* ButtonPrevious = nullptr;
    QPushButton* ButtonReplace = nullptr;
    QPushButton* ButtonReplaceFind = nullptr;
    QPushButton* ButtonReplaceAll = nullptr;
    QCheckBox* CheckRegEx = nullptr;
    QCheckBox* CheckIgnoreCase = nullptr;
    QCheckBox* CheckWrapAround = nullptr;
    QCheckBox* CheckInSelection = nullptr;
    PopupArrow* PopupArrow1 = nullptr;
    PopupArrow* PopupArrow2 = nullptr;
    TextAreaFind* findTextArea = nullptr;
    TextAreaFind* replaceTextArea = nullptr;
    SettingButton* SettingButton1 = nullptr;
    QToolButton* PopupRecentFind = nullptr;

    // The commands of the five buttons (each button first runs isBadFindText).
    void findNext();
    void findPrevious();
    void runReplace(bool andFind);
    void runReplaceAll();
    bool isBadFindText();

    // The font size of both fields, one point per step, never below 10.
    void fontBigger(bool bigger);
    // Builds the gear menu as it stands now (the caller shows it).
    QMenu* buildSettingMenu(QWidget* parent);
    // What choosing a stock item does: both fields take its texts as typed text, Use RegEx and
    // Ignore case follow its kind and caseless; nothing is searched.
    void fillFromStockItem(const QString& kind, const QString& find, const QString& replace,
                           const QString& caseless);

    // The bubble.
    void showAttachedWindow(const QString& text, const QColor& colour);
    void closeAttachedWindow() override;
    void showAttachNotFound() override;
    virtual void showAttachWrapedAround();
    virtual void showAttach(const QString& text);
    void showAttachNoChange() override;
    void showBadFindText() override;
    void beep() override;
    // A regular expression's failure: an alert with an OK button.
    void reportTextError(const QString& message) override;
    // A search that the engine's limits or its budget stopped: an alert in the interface's language.
    void reportSearchTooLong(const QString& message) override;
    FindBubble* bubble() const { return m; }

    bool findTextAreaFocused() const override;
    bool replaceTextAreaFocused() const override;

protected:
    void Event_Close() override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape closes the panel, as a desktop editor's search bar does.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FindPanel(FindServices& services);
    void Event_Open();
    void layoutControls();
    void ResizeTextAreaHeight();
    void placeBubble();
    FindInputs inputs() const;
    bool findTextArea_KeyDown(const QString& key);
    bool replaceTextArea_KeyDown(const QString& key);
    void fieldKeyTab(TextAreaFind* from, bool backward);
    bool keyPressIn(QObject* watched, QKeyEvent* key);
    void SettingButton1_Action();
    void PopupRecentFind_Change(int row);

    FindServices& services_;
    // What the find and replace fields show their alerts through: the alertSink() of services_.
    Other::AlertsThrough<FindServices> fieldAlerts_;
    QPointer<FindBubble> m;
    bool japanese_ = false;
};
