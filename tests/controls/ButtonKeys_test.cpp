// The keys of the self-drawn buttons: what presses a button, which half of the + − pair a key
// presses, and the modifiers and windows that leave a key alone.
#include "controls/ButtonKeys.h"

#include <gtest/gtest.h>

namespace {

using ButtonKeys::Half;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// The half pressed with the add half focused, then with the remove half focused.
const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool presses;
    Half onAdd, onRemove;
} kCases[] = {
    {Qt::Key_Space, kNone, true, Half::Add, Half::Remove},
    {Qt::Key_Space, Qt::ShiftModifier, true, Half::Add, Half::Remove},
    {Qt::Key_Return, kNone, true, Half::Add, Half::Remove}, // in a sheet with a default button too
    {Qt::Key_Enter, Qt::KeypadModifier, true, Half::Add, Half::Remove},
    {Qt::Key_Plus, kNone, false, Half::Add, Half::Add},
    {Qt::Key_Plus, Qt::ShiftModifier, false, Half::Add, Half::Add}, // + on a main row
    {Qt::Key_Plus, Qt::KeypadModifier, false, Half::Add, Half::Add},
    {Qt::Key_Minus, kNone, false, Half::Remove, Half::Remove},
    {Qt::Key_Minus, Qt::KeypadModifier, false, Half::Remove, Half::Remove},
    {Qt::Key_Delete, kNone, false, Half::Remove, Half::Remove},
    {Qt::Key_Space, Qt::ControlModifier, false, Half::None, Half::None}, // the input method's switch
    {Qt::Key_Space, Qt::AltModifier, false, Half::None, Half::None},
    {Qt::Key_Space, Qt::MetaModifier, false, Half::None, Half::None},
    {Qt::Key_Return, Qt::AltModifier, false, Half::None, Half::None},
    {Qt::Key_Plus, Qt::ControlModifier, false, Half::None, Half::None}, // the zoom shortcut
    {Qt::Key_Minus, Qt::ControlModifier, false, Half::None, Half::None},
    {Qt::Key_Delete, Qt::MetaModifier, false, Half::None, Half::None},
    {Qt::Key_A, kNone, false, Half::None, Half::None},
    {Qt::Key_Tab, kNone, false, Half::None, Half::None},
    {Qt::Key_Escape, kNone, false, Half::None, Half::None},
    {Qt::Key_Backspace, kNone, false, Half::None, Half::None},
};

} // namespace

TEST(ButtonKeys, WhatAKeyPresses) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt());
        EXPECT_EQ(ButtonKeys::presses(c.key, c.modifiers), c.presses);
        EXPECT_EQ(ButtonKeys::pairHalf(c.key, c.modifiers, Half::Add), c.onAdd);
        EXPECT_EQ(ButtonKeys::pairHalf(c.key, c.modifiers, Half::Remove), c.onRemove);
    }
}
