// What a drag by real pointer input needs of the program's own windows, free of the test
// framework so that the drag-and-drop benchmark uses it too: the X window of a widget, a point of
// a widget in its window, and a count of the drag's positions over a widget.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <atomic>

namespace dndpeer {

// Counts the positions of a drag over a widget of the program.
class DragPositions : public QObject {
public:
    explicit DragPositions(const QWidget* widget) : widget_(widget) { qApp->installEventFilter(this); }
    ~DragPositions() override { qApp->removeEventFilter(this); }
    std::atomic<int> count{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::DragMove) ++count;
        return false;
    }

private:
    const QWidget* widget_;
};

inline QString windowOf(const QWidget& widget) {
    return QString::number(widget.window()->winId());
}

inline QPoint inWindow(const QWidget& widget, QPoint local) {
    return widget.mapTo(widget.window(), local);
}

} // namespace dndpeer
