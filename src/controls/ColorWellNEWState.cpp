// The colour well's toggle rules and colours.
#include "controls/ColorWellNEWState.h"

#include <QColor>

void ColorWellNEWState::SetValue(bool value) {
    // A well toggled on is switched off whenever Value is set false.
    mValue = value;
    if (mToggleState && !value) mToggleState = false;
}

void ColorWellNEWState::SetEnabled(bool enabled) {
    mEnabled = enabled;
    if (!enabled) {
        SetValue(false);
        mToggleState = false;
    }
}

bool ColorWellNEWState::inside(int x, int y, int width, int height) {
    return 0 < x && x < width && 0 < y && y < height;
}

// The press does not look at y or at the enabled flag: a disabled well is drawn in its disabled
// colours whatever Value says, and the release puts Value back.
void ColorWellNEWState::mouseDown(int x, int width) {
    // Only a well shown released takes the pressed look.
    if (!mValue && 0 < x && x < width) SetValue(true);
}

void ColorWellNEWState::mouseDrag(int x, int y, int width, int height) {
    // A well already toggled on is not pressed again by dragging over it.
    if (inside(x, y, width, height) && mEnabled && !mToggleState) SetValue(true);
}

bool ColorWellNEWState::mouseUpToggles(int x, int y, int width, int height) {
    // The && stops a release outside before pressToggles, so the toggle state is kept and
    // mouseUpSettle then puts Value back to it.
    return inside(x, y, width, height) && pressToggles();
}

bool ColorWellNEWState::pressToggles() {
    // A disabled well answers false and nothing changes; an enabled one flips the toggle and shows
    // it: off becomes on with Value true.
    if (!mEnabled) return false;
    mToggleState = !mToggleState;
    SetValue(mToggleState);
    return true;
}

ColorWellNEWState::Colours ColorWellNEWState::colours(bool dark, bool enabled, bool pressed) {
    // Disabled is tested before pressed, so a disabled well never shows its pressed colours.
    if (!dark) {
        if (!enabled) return {0xFFE0E0E0, 0xFFF0F0F0, 0xFFC2C2C2};
        if (pressed) return {0xFF9F9F9F, 0xFFBABABA, 0xFF9F9F9F};
        return {0xFFDBDBDB, 0xFFF8F8F8, 0xFF9F9F9F};
    }
    if (!enabled) return {0xFF2F2F2F, 0xFF343434, 0xFF3C3C3C};
    if (pressed) return {0xFF878787, 0xFF878787, 0xFF878787};
    return {0xFF3E3E3E, 0xFF464646, 0xFF565656};
}

QRgb ColorWellNEWState::gradientRow(QRgb top, QRgb bottom, int y, int height) {
    if (height <= 0) return qRgb(qRed(top), qGreen(top), qBlue(top));
    // Linear blend per channel, truncated: top red 200, bottom red 100, y = 5 of 10 gives t = 0.5
    // and red 150; the last row, y = height − 1, stops short of bottom.
    const double t = double(y) / double(height);
    const auto mix = [t](int a, int b) { return int(a * (1.0 - t) + b * t); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)),
                mix(qBlue(top), qBlue(bottom)));
}
