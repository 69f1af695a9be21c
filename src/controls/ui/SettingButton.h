// The settings button of a panel: a picture that raises Action (or CommandkeyAction while Ctrl
// is held) when pressed, with the press position; Tab brings the focus to it, and its keys raise
// Action too. AdvanceButton is the same with another picture.
#pragma once

#include <QByteArray>
#include <QWidget>

class QAction;
class QMenu;

class SettingButton : public QWidget {
    Q_OBJECT
public:
    explicit SettingButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {18, 18}; }

    // Where the button's menu pops up, in global coordinates: the button's bottom-left corner, one
    // point to the left and one point up.
    QPoint menuPosition() const;
    // Pops the menu up there and returns the chosen item, or null when the menu was dismissed.
    QAction* popUpMenu(QMenu* menu) const;

Q_SIGNALS:
    void Action(int x, int y);
    void CommandkeyAction(int x, int y);

protected:
    using Accessor = QByteArray (*)();
    // For buttons of the same design with other pictures.
    SettingButton(Accessor light, Accessor dark, QWidget* parent);

    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Accessor mLight;
    Accessor mDark;
};
