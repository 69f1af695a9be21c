// The base of the preferences window, the tool panels and the sheets: it knows whether it is the
// active window and passes activation and deactivation on to its subclass.
#pragma once

#include <QDialog>

class PanelWindow : public QDialog {
    Q_OBJECT
public:
    explicit PanelWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // True between this window's activation and its deactivation.
    bool IsFrontmost = false;

    // Whether the window's find or replace text area has the keyboard focus, where the Input menu
    // puts its character. Only the find panel and the row editor have the two areas.
    virtual bool findTextAreaFocused() const { return false; }
    virtual bool replaceTextAreaFocused() const { return false; }

protected:
    // Run on the window system's activation and deactivation of this window: they set IsFrontmost,
    // then call the subclass's hook.
    virtual void Event_Activate();
    virtual void Event_Deactivate();

    // The subclass's activation and deactivation events; empty here.
    virtual void Activate() {}
    virtual void Deactivate() {}

    void changeEvent(QEvent* event) override;
};
