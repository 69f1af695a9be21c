// The find panel's message bubble: a small frameless window beside the find field, in the
// message's colour, with an arrow on its right edge pointing at its anchor. It is a tool tip's
// window: the window manager neither frames, places nor lists it (no taskbar entry, no window of
// its own in a window switcher), and it stands exactly where it is put.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;

class FindBubble : public QWidget {
    Q_OBJECT
public:
    // The text in the 12-point system font, white on colour; a child window of owner, so that it
    // goes with it.
    FindBubble(const QString& text, const QColor& colour, QWidget* owner);

    // The bubble stands left of the point (global coordinates), centred on it vertically, the
    // arrow's tip one point from it.
    void placeAt(const QPoint& globalAnchor);
    // Fades out, then goes; at once when the platform cannot animate.
    void fadeOut();

    QString text() const;
    QColor colour() const { return colour_; }
    // The content view's width: floor(text width + 20).
    int contentWidth() const { return contentWidth_; }

    static constexpr int kContentHeight = 20;
    static constexpr int kMargin = 4;
    static constexpr int kArrow = 8;
    static constexpr double kOpacity = 0.7;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    int contentWidth_;
    QLabel* label_;
};
