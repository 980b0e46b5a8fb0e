#include "console/line_keys.h"

#include <array>
#include <cstdint>

namespace quobex {

namespace {

constexpr std::array<LineKey, 32> kControlKeys{
    LineKey::Ignored,        // 0: a NUL byte of redirected input
    LineKey::Typed,          // CTRL+A
    LineKey::WordLeft,       // CTRL+B
    LineKey::Break,          // CTRL+C
    LineKey::Typed,          // CTRL+D
    LineKey::DeleteToEnd,    // CTRL+E
    LineKey::WordRight,      // CTRL+F
    LineKey::Bell,           // CTRL+G
    LineKey::DeleteLeft,     // CTRL+H, BACKSPACE
    LineKey::Tab,            // CTRL+I, TAB
    LineKey::InsertOff,      // CTRL+J, CTRL+ENTER
    LineKey::Home,           // CTRL+K
    LineKey::Bell,           // CTRL+L
    LineKey::Finish,         // CTRL+M, ENTER
    LineKey::End,            // CTRL+N
    LineKey::Typed,          // CTRL+O
    LineKey::Typed,          // CTRL+P
    LineKey::Typed,          // CTRL+Q
    LineKey::ToggleInsert,   // CTRL+R
    LineKey::Typed,          // CTRL+S
    LineKey::ToggleKeyLine,  // CTRL+T
    LineKey::DeleteLine,     // CTRL+U
    LineKey::Typed,          // CTRL+V
    LineKey::Typed,          // CTRL+W
    LineKey::Typed,          // CTRL+X
    LineKey::Typed,          // CTRL+Y
    LineKey::Typed,          // CTRL+Z
    LineKey::DeleteLine,     // ESCAPE
    LineKey::Right,          // CTRL+backslash
    LineKey::Left,           // CTRL+]
    LineKey::Bell,           // CTRL+^
    LineKey::Bell,           // CTRL+_
};

bool isFunctionKey(int scan) { return (scan >= 59 && scan <= 68) || scan == 133 || scan == 134; }

// UP, DOWN, PAGE UP, PAGE DOWN, CTRL+HOME, CTRL+PAGE UP, CTRL+PAGE DOWN,
// SHIFT+TAB, CTRL+2, CTRL+PRINT SCREEN, ALT with a letter, a digit, "-" or
// "=", and SHIFT, CTRL or ALT with a function key.
bool isBellKey(int scan) {
  switch (scan) {
    case 72:
    case 80:
    case 73:
    case 81:
    case 119:
    case 132:
    case 118:
    case 15:
    case 3:
    case 114:
      return true;
    default:
      break;
  }
  const bool altLetter =
      (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
  const bool altDigit = scan >= 120 && scan <= 131;
  const bool shiftedFunction = (scan >= 84 && scan <= 113) || (scan >= 135 && scan <= 140);
  return altLetter || altDigit || shiftedFunction;
}

LineKey classifySpecialKey(int scan) {
  switch (scan) {
    case 83:
      return LineKey::DeleteUnder;
    case 82:
      return LineKey::ToggleInsert;
    case 71:
      return LineKey::Home;
    case 79:
      return LineKey::End;
    case 75:
      return LineKey::Left;
    case 77:
      return LineKey::Right;
    case 115:
      return LineKey::WordLeft;
    case 116:
      return LineKey::WordRight;
    case 117:
      return LineKey::DeleteToEnd;
    default:
      break;
  }
  if (isFunctionKey(scan)) return LineKey::Ignored;
  if (isBellKey(scan)) return LineKey::Bell;
  return LineKey::Ignored;
}

}  // namespace

LineKey classifyLineKey(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') {
    return classifySpecialKey(static_cast<std::uint8_t>(key[1]));
  }
  if (key.size() != 1) return LineKey::Ignored;
  const auto code = static_cast<std::uint8_t>(key[0]);
  if (code < kControlKeys.size()) return kControlKeys[code];
  return LineKey::Typed;  // 32 to 126, 127 (CTRL+BACKSPACE) and 128 to 255
}

bool switchesInsertOff(LineKey kind) {
  switch (kind) {
    case LineKey::Finish:
    case LineKey::Left:
    case LineKey::Right:
    case LineKey::Home:
    case LineKey::End:
    case LineKey::WordLeft:
    case LineKey::WordRight:
    case LineKey::DeleteToEnd:
    case LineKey::DeleteLine:
    case LineKey::InsertOff:
      return true;
    default:
      return false;
  }
}

}  // namespace quobex
