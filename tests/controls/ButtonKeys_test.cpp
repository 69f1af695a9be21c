// The keys of the self-drawn buttons: what presses a button, which half of the + − pair a key
// presses, and the modifiers and windows that leave a key alone.
#include "controls/ButtonKeys.h"

#include <gtest/gtest.h>

namespace {

using ButtonKeys::Half;
using ButtonKeys::Return;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    Return returnKey;
    bool presses;
    Half half;
} kCases[] = {
    {Qt::Key_Space, kNone, Return::LeftToWindow, true, Half::Add},
    {Qt::Key_Space, kNone, Return::Presses, true, Half::Add},
    {Qt::Key_Space, Qt::ShiftModifier, Return::LeftToWindow, true, Half::Add},
    {Qt::Key_Return, kNone, Return::Presses, true, Half::Add},
    {Qt::Key_Enter, Qt::KeypadModifier, Return::Presses, true, Half::Add},
    {Qt::Key_Return, kNone, Return::LeftToWindow, false, Half::None}, // the sheet's default button
    {Qt::Key_Enter, Qt::KeypadModifier, Return::LeftToWindow, false, Half::None},
    {Qt::Key_Plus, kNone, Return::LeftToWindow, false, Half::Add},
    {Qt::Key_Plus, Qt::ShiftModifier, Return::LeftToWindow, false, Half::Add}, // + on a main row
    {Qt::Key_Plus, Qt::KeypadModifier, Return::Presses, false, Half::Add},
    {Qt::Key_Minus, kNone, Return::LeftToWindow, false, Half::Remove},
    {Qt::Key_Minus, Qt::KeypadModifier, Return::Presses, false, Half::Remove},
    {Qt::Key_Delete, kNone, Return::Presses, false, Half::Remove},
    {Qt::Key_Space, Qt::ControlModifier, Return::Presses, false, Half::None},
    {Qt::Key_Return, Qt::AltModifier, Return::Presses, false, Half::None},
    {Qt::Key_Plus, Qt::ControlModifier, Return::Presses, false, Half::None}, // the zoom shortcut
    {Qt::Key_Minus, Qt::ControlModifier, Return::Presses, false, Half::None},
    {Qt::Key_Delete, Qt::MetaModifier, Return::Presses, false, Half::None},
    {Qt::Key_A, kNone, Return::Presses, false, Half::None},
    {Qt::Key_Tab, kNone, Return::Presses, false, Half::None},
    {Qt::Key_Escape, kNone, Return::Presses, false, Half::None},
    {Qt::Key_Backspace, kNone, Return::Presses, false, Half::None},
};

} // namespace

TEST(ButtonKeys, WhatAKeyPresses) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt()
                                        << (c.returnKey == Return::Presses ? " in a panel" : " in a sheet"));
        EXPECT_EQ(ButtonKeys::presses(c.key, c.modifiers, c.returnKey), c.presses);
        EXPECT_EQ(ButtonKeys::pairHalf(c.key, c.modifiers, c.returnKey), c.half);
    }
}
