// The preferences window's toolbar: the Open, Save and New buttons, of which exactly one shows
// pushed, the current page's.
#pragma once

#include <QToolBar>

class QAction;
class QActionGroup;

class ToolbarPrefs : public QToolBar {
    Q_OBJECT
public:
    // Builds the three buttons, left to right, Open pushed.
    explicit ToolbarPrefs(QWidget* parent = nullptr);

    QAction* ToolItemOpen = nullptr;
    QAction* ToolItemSave = nullptr;
    QAction* ToolItemNEW = nullptr;

    // The toolbar's opening: pushes Open and sets the three icons (a missing picture leaves the
    // caption alone).
    void Event_Open();

    // The button widget of a button, to click it as the user does.
    QWidget* buttonWidget(QAction* item) const;

protected:
    // The buttons have no help tags: their captions say it all.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addToggle(const QString& name, const QString& caption);

    QActionGroup* group_ = nullptr;
};
