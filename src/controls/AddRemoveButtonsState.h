// The press state and the enabled halves of the add/remove button pair, and which picture each
// half shows; no painting, so that the rules can be driven alone.
#pragma once

class AddRemoveButtonsState {
public:
    // The twelve pictures, named after their resource accessors; the dark twins follow the light.
    enum class Picture {
        Add,
        AddDisabled,
        AddPressed,
        Remove,
        RemoveDisabled,
        RemovePressed,
        DMAdd,
        DMAddDisabled,
        DMAddPressed,
        DMRemove,
        DMRemoveDisabled,
        DMRemovePressed,
    };
    static constexpr int kPictureCount = 12;
    // Where the remove pictures are drawn; the add pictures are drawn at x = 0.
    static constexpr int kRemoveLeft = 18;

    int mButton = 0; // the half shown pressed: 0 none, 1 add, 2 remove
    bool mAddEnabled = false;
    bool mRemoveEnabled = false;

    // The control's own defaults, set when it opens: add enabled, remove disabled.
    void open();

    // The add half is 0 < x < 18, the remove half 17 < x < width; each counts only when enabled.
    bool addHit(int x) const;
    bool removeHit(int x, int width) const;
    static bool insideHeight(int y, int height) { return 0 < y && y < height; }

    // A press does not test y; a drag shows no pressed half while the pointer is outside the
    // control's height. The events of a release are decided by the caller with addHit and
    // removeHit; mouseUpDone then clears the pressed look.
    void mouseDown(int x, int width);
    void mouseDrag(int x, int y, int width, int height);
    void mouseUpDone() { mButton = 0; }

    // The pictures that a paint draws for the add half and for the remove half.
    Picture addPicture(bool dark) const;
    Picture removePicture(bool dark) const;
};
