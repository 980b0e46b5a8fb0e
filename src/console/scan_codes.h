// The PC keyboard's special keys: every scan code the keyboard delivers with
// the character code 0, the key and modifier that give it, and whether the
// poll hands it on. The key reader, the terminal's key decoder and the line
// editor all read this one table, so a key is written once; what a key does
// is for each reader to say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quobex {

// The keys that have a name rather than a character.
enum class NamedKey : std::uint8_t {
  None,  // a character key
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Begin,  // the keypad's 5 without NUM LOCK
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  PrintScreen,
  Pause,  // CTRL+BREAK, which has no scan code of its own
};

// The modifiers held with a key.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The one modifier that picks a special key's scan code: ALT wins over CTRL,
// CTRL over SHIFT.
enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

Modifier winningModifier(Modifiers modifiers);

// A key of the keyboard: a named key, or (with `named` None) the character
// key that types `character` unshifted: a lower-case letter, a digit, a sign,
// or BACKSPACE 8, TAB 9, ENTER 13, ESCAPE 27.
struct KeyCap {
  NamedKey named = NamedKey::None;
  char character = 0;
};

struct SpecialKey {
  std::uint8_t scan;
  KeyCap key;
  Modifier modifier;
  bool listed;  // the poll hands it on; otherwise it is dropped
};

// Every special key, one row per scan code.
std::span<const SpecialKey> specialKeys();

// The row of a scan code; null for a code no key gives.
const SpecialKey* specialKeyOfScan(std::uint8_t scan);

// Whether the poll hands on a special key with this scan code.
bool isListedScanCode(std::uint8_t scan);

// The scan code of a named key pressed with modifiers; nothing when the PC
// keyboard gives no key for that. SHIFT changes only the keys that have a
// SHIFT form of their own (the function keys); the others stay as they are.
std::optional<std::uint8_t> scanOfNamedKey(NamedKey key, Modifiers modifiers);

// The scan code of a character key (as KeyCap says) pressed with modifiers,
// when that makes it a special key: ALT with a letter, CTRL+2, SHIFT+TAB...
std::optional<std::uint8_t> scanOfCharacterKey(char character, Modifiers modifiers);

}  // namespace quobex
