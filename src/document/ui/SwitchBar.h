// The switch bar along the top of a document window: the menu button, the pin zone (floating) and
// the copy zone (copy-on-select), tinted with the selection colour while their switches are on.
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class Window1;

class SwitchContainer : public QWidget {
    Q_OBJECT
public:
    explicit SwitchContainer(QWidget* parent = nullptr);

    // The document window the bar belongs to.
    QPointer<Window1> w;
    // The picture area with the menu button, at the bar's left end.
    QWidget* Canvas1 = nullptr;

    // The zones by the x of a press, in points from the bar's left edge.
    enum class Zone { Menu, Pin, Copy };
    static Zone zoneAt(int x);

    // Builds the pop-up menu, shows it at the mouse, waits for the choice and carries it out.
    void ShowPopupMenu(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
