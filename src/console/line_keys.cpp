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

// The special keys that edit the line, each without a modifier or with
// the one named.
struct EditingKey {
  NamedKey key;
  Modifier modifier;
  LineKey lineKey;
};

constexpr EditingKey kEditingKeys[] = {
    {NamedKey::Home, Modifier::None, LineKey::Home},
    {NamedKey::End, Modifier::None, LineKey::End},
    {NamedKey::Left, Modifier::None, LineKey::Left},
    {NamedKey::Right, Modifier::None, LineKey::Right},
    {NamedKey::Insert, Modifier::None, LineKey::ToggleInsert},
    {NamedKey::Delete, Modifier::None, LineKey::DeleteUnder},
    {NamedKey::Left, Modifier::Ctrl, LineKey::WordLeft},
    {NamedKey::Right, Modifier::Ctrl, LineKey::WordRight},
    {NamedKey::End, Modifier::Ctrl, LineKey::DeleteToEnd},
};

bool isFunctionKey(NamedKey key) { return key >= NamedKey::F1 && key <= NamedKey::F12; }

// The editing keys edit; the function keys alone do nothing; every other key
// the poll hands on sounds the bell. A key the poll drops, or a scan code no
// key gives, does nothing.
LineKey classifySpecialKey(std::uint8_t scan) {
  const SpecialKey* special = specialKeyOfScan(scan);
  if (special == nullptr || !special->listed) return LineKey::Ignored;
  const KeyCap key = special->key;
  for (const EditingKey& editing : kEditingKeys) {
    if (key.named == editing.key && special->modifier == editing.modifier) return editing.lineKey;
  }
  if (isFunctionKey(key.named) && special->modifier == Modifier::None) return LineKey::Ignored;
  return LineKey::Bell;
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
