// A colour swatch that works as a toggle button: a click inside an enabled well toggles it
// between released and pressed and raises Action. The pressed well is the one whose colour the
// shared colour panel edits.
#pragma once

#include "controls/ColorWellNEWState.h"
#include "controls/ui/OpensOnce.h"

#include <QColor>
#include <QWidget>

class ColorWellNEW : public OpensOnce<QWidget> {
    Q_OBJECT
public:
    explicit ColorWellNEW(QWidget* parent = nullptr);

    // Colour and margin (points from each edge to the swatch) at once.
    void Set(const QColor& color, int margin);
    QColor FillColor() const { return mFillColor; }
    int Margin() const { return mMargin; }

    // Whether the well is shown pressed; assigning false releases a toggled-on well.
    bool Value() const { return mState.Value(); }
    void SetValue(bool value);
    // The well's own enabled state; the widget itself stays enabled and keeps receiving the
    // mouse. Disabling releases the well.
    bool Enabled() const { return mState.Enabled(); }
    void SetEnabled(bool enabled);
    bool ToggleState() const { return mState.ToggleState(); }
    // Toggles the well and raises Action as a click inside it does: Space and Return with the
    // ring on it.
    void click();

Q_SIGNALS:
    void Action();
    void Open();

protected:
    // The opening: Open, then a repaint.
    void opening() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ColorWellNEWState mState;
    QColor mFillColor = QColor(0xE8, 0xE8, 0xE8);
    int mMargin = 4;
};
