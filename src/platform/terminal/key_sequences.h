// What the terminal's key sequences mean as PC key pairs. The sequences are
// data: templates such as "ESC [ 1 ; _ D", whose `_` stands for xterm's
// modifier parameter, an alias map that rewrites the other forms of the same
// keys (ESC O D, rxvt's ESC [ d) into those templates, and the terminfo
// capabilities that name the same keys. The scan codes come from the table of
// special keys (console/scan_codes.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_source.h"
#include "console/scan_codes.h"

namespace quobex {

// xterm's modifier parameter: 1 plus the bits shift 1, alt 2, ctrl 4, meta 32.
Modifiers modifiersFromParameter(int parameter);

// The pair for a named key, or nothing for a key the PC keyboard does not
// deliver.
std::optional<KeyPair> pcKeyForNamed(NamedKey key, Modifiers modifiers);

// The pair for a character typed with modifiers (ENTER 13, TAB 9, BACKSPACE
// 127 and ESCAPE 27 among them); nothing when the PC has no such key.
std::optional<KeyPair> pcKeyForCharacter(char32_t character, Modifiers modifiers);

// What a row of the sequence table stands for: a key with the modifiers the
// form itself carries (rxvt's ESC [ 25 ~ is SHIFT+F3).
struct KeyMeaning {
  KeyCap key;
  Modifiers modifiers;
};

// One row: how the terminal sends the key, as a template or as the terminfo
// capability whose string the terminal's entry gives (one of the two is
// empty). The texts are held in the row, so the table holds no pointers and
// needs no relocation when the program is loaded.
struct KeySequence {
  char form[18];     // "ESC [ n ; _ F": n a number, F the final byte
  char terminfo[6];  // a capability name such as "kcuu1"
  KeyMeaning meaning;
};

// The whole table.
std::span<const KeySequence> keySequences();
// The terminfo capabilities the table names, to be read from the entry.
std::span<const char* const> terminfoKeyNames();

// The pair a meaning gives with `held` modifiers added; nothing for a key
// the PC keyboard does not deliver.
std::optional<KeyPair> pcKeyFor(const KeyMeaning& meaning, Modifiers held = {});

// The meaning of a terminfo key capability; nothing for one the table lacks.
std::optional<KeyMeaning> meaningOfTerminfoKey(std::string_view capability);

// A control sequence as parsed: ESC [ prefix? parameters intermediates final.
struct ControlSequence {
  char prefix = 0;                           // '<', '=', '>' or '?' before the parameters, else 0
  std::vector<std::vector<int>> parameters;  // groups split at ';', items at ':'
  std::string intermediates;
  char final = 0;

  // The first item of parameter group `index`, or `fallback` when absent.
  int parameter(std::size_t index, int fallback) const;
};

// The key of a CSI sequence, with `held` modifiers added (ALT from an ESC
// before it): nothing for a sequence that is no key (or a key the PC does not
// have).
std::optional<KeyPair> keyOfCsi(const ControlSequence& sequence, Modifiers held = {});
// The key of ESC O with an optional modifier parameter and the final byte.
std::optional<KeyPair> keyOfSs3(int modifierParameter, char final);
// The canonical form of the Linux console's ESC [ [ A to ESC [ [ E (its F1
// to F5), or empty for another final byte.
std::string_view linuxFunctionAlias(char final);

}  // namespace quobex
