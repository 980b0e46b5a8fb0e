// The special keys the line editor's tests press, as the keyboard gives
// them (the character 0 and the scan code), and the scripted keys they are
// pressed on.
#pragma once

#include "console/key_source.h"
#include "support/scripted_keys.h"

namespace quobex::testing {

inline constexpr KeyPair kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77};
inline constexpr KeyPair kHome{0, 71}, kEnd{0, 79}, kPageUp{0, 73}, kPageDown{0, 81};
inline constexpr KeyPair kInsert{0, 82}, kDelete{0, 83};
inline constexpr KeyPair kCtrlLeft{0, 115}, kCtrlRight{0, 116}, kCtrlEnd{0, 117};
inline constexpr KeyPair kCtrlHome{0, 119}, kShiftTab{0, 15}, kCtrl2{0, 3};
inline constexpr KeyPair kF1{0, 59}, kF10{0, 68}, kF12{0, 134}, kShiftF1{0, 84};
inline constexpr KeyPair kAltA{0, 30}, kAlt1{0, 120};
inline constexpr KeyPair kCtrlPageUp{0, 132}, kCtrlPageDown{0, 118}, kCtrlPrintScreen{0, 114};
inline constexpr KeyPair kF11{0, 133}, kShiftF12{0, 136}, kCtrlF10{0, 103}, kAltF12{0, 140};
inline constexpr KeyPair kAltZ{0, 44}, kAltP{0, 25}, kAltEquals{0, 131};

}  // namespace quobex::testing
