#include "console/line_keys.h"

#include <array>
#include <cstdint>

#include "console/scan_codes.h"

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

// Special keys act as the table of special keys says; a scan code no key
// gives does nothing.
LineKey classifySpecialKey(std::uint8_t scan) {
  const SpecialKey* key = specialKeyOfScan(scan);
  return key != nullptr ? key->lineKey : LineKey::Ignored;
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
