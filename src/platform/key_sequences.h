// What the terminal's key sequences mean as PC key pairs: the named keys
// with their modifiers, characters with CTRL or ALT, and the parsed forms of
// CSI, SS3 and the kitty keyboard protocol's reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_source.h"

namespace quobex {

enum class NamedKey {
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
  Begin,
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
  ShiftTab,
  PrintScreen,
  Pause,
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter: 1 plus the bits shift 1, alt 2, ctrl 4, meta 32.
Modifiers modifiersFromParameter(int parameter);

// The pair for a named key, or nothing for a key the PC keyboard does not
// deliver. ALT wins over CTRL, CTRL over SHIFT.
std::optional<KeyPair> pcKeyForNamed(NamedKey key, Modifiers modifiers);

// The pair for a character typed with modifiers (ENTER 13, TAB 9, BACKSPACE
// 127 and ESCAPE 27 among them); nothing when the PC has no such key.
std::optional<KeyPair> pcKeyForCharacter(char32_t character, Modifiers modifiers);

// A control sequence as parsed: ESC [ prefix? parameters intermediates final.
struct ControlSequence {
  char prefix = 0;                           // '<', '=', '>' or '?' before the parameters, else 0
  std::vector<std::vector<int>> parameters;  // groups split at ';', items at ':'
  std::string intermediates;
  char final = 0;

  // The first item of parameter group `index`, or `fallback` when absent.
  int parameter(std::size_t index, int fallback) const;
};

// The key of a CSI sequence: nothing for a sequence that is no key (or a key
// the PC does not have).
std::optional<KeyPair> keyOfCsi(const ControlSequence& sequence);
// The key of ESC O with an optional modifier digit and the final byte.
std::optional<KeyPair> keyOfSs3(int modifierParameter, char final);
// The key of the Linux console's ESC [ [ A to ESC [ [ E.
std::optional<KeyPair> keyOfLinuxFunction(char final);

}  // namespace quobex
