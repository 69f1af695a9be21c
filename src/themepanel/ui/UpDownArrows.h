// A stepper: a pair of small arrows, the upper raising Up and the lower Down. It takes no
// keyboard focus.
#pragma once

#include <QWidget>

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    // A click at `y` points from the top: the upper half raises Up, the lower half Down.
    void clickAt(int y);

Q_SIGNALS:
    void Up();
    void Down();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int pressed_ = 0; // 1 upper arrow held, -1 lower, 0 none
};
