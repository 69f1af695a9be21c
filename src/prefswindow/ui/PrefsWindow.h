// The preferences window: a toolbar of three buttons over the Open, Save and New pages, one shown
// at a time. Its pages store every change at once, so the window has no OK, Cancel or Apply and
// closing it writes nothing. One window at a time, made on first use and destroyed on closing.
#pragma once

#include "shared/ui/PanelWindow.h"

class NewSettingControl;
class OpenSettingControl;
class QAction;
class QPropertyAnimation;
class QStackedWidget;
class SaveSettingControl;
class ShellServices;
class ToolbarPrefs;

class PrefsWindow : public PanelWindow {
    Q_OBJECT
    // The height of the pages' area, which ChangePage animates; the width never changes.
    Q_PROPERTY(int contentHeight READ contentHeight WRITE setContentHeight)
public:
    // The window that exists, else a new one: 500 × 440 centred on the main screen, on the Open
    // page, registered, shown. A new window's pages show their alerts through the alertSink() of
    // `shell`; one that exists keeps the shell it was made with.
    static PrefsWindow* instance(ShellServices& shell);
    // The window that exists, or null.
    static PrefsWindow* current();

    ~PrefsWindow() override;

    ToolbarPrefs* Toolbar1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    OpenSettingControl* OpenSettingControl1 = nullptr;
    SaveSettingControl* SaveSettingControl1 = nullptr;
    NewSettingControl* NewSettingControl1 = nullptr;

    // Shows page `page` (0 Open, 1 Save, 2 New) with its button pushed in a window whose pages'
    // area is `height` high. A shown window gets there by an animation that keeps its top edge; the
    // page is selected at once and nothing waits for the animation.
    void ChangePage(int page, int height);

    // The Open page's checkup list, rebuilt by the checkup panel after its changes.
    void SetList();

    int contentHeight() const { return contentHeight_; }
    void setContentHeight(int height);
    // True while the window's height is being animated.
    bool isResizing() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The window stands among the tool panels, so that it comes above them when it is active.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whatever would hide the dialog closes it for real, so that the registry never keeps a hidden
    // window.
    void reject() override;

private:
    explicit PrefsWindow(ShellServices& shell);
    void Toolbar1_Action(QAction* item);
    void Toolbar1_Open();
    void fitCheckBoxes();
    void Event_Open();
    void Event_Close();
    QAction* buttonOfPage(int page) const;
    void followPageKeys();
    QList<QAction*> pageButtons() const;
    // Shows the page `by` pages after (before, when negative) the present one, round the end.
    void stepPage(int by);

    QPropertyAnimation* resizing_ = nullptr;
    int contentHeight_ = 0;
};
