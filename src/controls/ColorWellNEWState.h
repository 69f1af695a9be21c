// The colour well's toggle rules (pressed look, toggle state, its own enabled flag) and its
// colours by appearance and state; no painting, so that the rules can be driven alone.
#pragma once

#include <QRgb>

class ColorWellNEWState {
public:
    bool Value() const { return mValue; }
    // Assigning false also drops a toggled-on state.
    void SetValue(bool value);
    bool Enabled() const { return mEnabled; }
    // Disabling releases the well and keeps it released.
    void SetEnabled(bool enabled);
    bool ToggleState() const { return mToggleState; }

    // Mouse rules, x and y in points from the top-left corner; a point is inside when
    // 0 < x < width and 0 < y < height.
    static bool inside(int x, int y, int width, int height);
    void mouseDown(int x, int width);
    void mouseDrag(int x, int y, int width, int height);
    // The first step of a release: toggles when inside and enabled, and answers whether the
    // well's Action is to be raised. mouseUpSettle is the last step, after that event.
    bool mouseUpToggles(int x, int y, int width, int height);
    // A press from the keyboard: toggles when enabled, as a release inside does.
    bool pressToggles();
    void mouseUpSettle() { SetValue(mToggleState); }

    struct Colours {
        QRgb top;
        QRgb bottom;
        QRgb frame;
    };
    static Colours colours(bool dark, bool enabled, bool pressed);
    static constexpr QRgb kSwatchFrame = 0xFF787878;
    // The background colour of row y of a control `height` points high.
    static QRgb gradientRow(QRgb top, QRgb bottom, int y, int height);

private:
    bool mValue = false;
    bool mEnabled = true;
    bool mToggleState = false;
};
