// The add/remove button pair's press rules and picture choice.
#include "controls/AddRemoveButtonsState.h"

namespace {
using Picture = AddRemoveButtonsState::Picture;

// Each dark picture sits six places after its light twin in Picture's order, so the dark one is
// found by adding 6: RemovePressed (5) in the dark appearance becomes 11, DMRemovePressed; this
// holds only while the enum keeps that order.
Picture inAppearance(Picture light, bool dark) {
    return dark ? static_cast<Picture>(static_cast<int>(light) + 6) : light;
}
} // namespace

void AddRemoveButtonsState::open() {
    mAddEnabled = true;
    mRemoveEnabled = false;
}

bool AddRemoveButtonsState::addHit(int x) const {
    return 0 < x && x < 18 && mAddEnabled;
}

bool AddRemoveButtonsState::removeHit(int x, int width) const {
    return 17 < x && x < width && mRemoveEnabled;
}

// The halves meet without overlap (x = 17 is add, x = 18 is remove), so at most one test succeeds;
// a press on a disabled half, or at x ≤ 0, leaves mButton at 0.
void AddRemoveButtonsState::mouseDown(int x, int width) {
    mButton = 0;
    if (addHit(x)) mButton = 1;
    if (removeHit(x, width)) mButton = 2;
}

void AddRemoveButtonsState::mouseDrag(int x, int y, int width, int height) {
    // Cleared first, so a drag that leaves the control's height or both enabled halves shows
    // nothing pressed.
    mButton = 0;
    if (!insideHeight(y, height)) return;
    if (addHit(x)) mButton = 1;
    if (removeHit(x, width)) mButton = 2;
}

Picture AddRemoveButtonsState::addPicture(bool dark) const {
    // The pressed picture comes before the enabled check.
    if (mButton == 1) return inAppearance(Picture::AddPressed, dark);
    return inAppearance(mAddEnabled ? Picture::Add : Picture::AddDisabled, dark);
}

Picture AddRemoveButtonsState::removePicture(bool dark) const {
    if (mButton == 2) return inAppearance(Picture::RemovePressed, dark);
    return inAppearance(mRemoveEnabled ? Picture::Remove : Picture::RemoveDisabled, dark);
}
