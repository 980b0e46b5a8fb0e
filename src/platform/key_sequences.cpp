/*
 * Translates key sequences that are already split into parameters and a final character into PC
 * key pairs. keyOfCsi, keyOfSs3 and keyOfLinuxFunction each reduce a sequence to a named key or a
 * character plus modifiers, then hand it to pcKeyForNamed or pcKeyForCharacter, which choose the
 * pair. An empty result means that the sequence stands for no PC key. There is no state: the same
 * sequence gives the same result whatever came before it.
 */
#include "platform/key_sequences.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"

namespace quobex {

namespace {

// Scan codes of a named key: plain, with SHIFT, CTRL and ALT; 0 for none.
struct ScanRow {
  std::uint8_t plain, shift, ctrl, alt;
};

ScanRow scanRowOf(NamedKey key) {
  switch (key) {
    case NamedKey::Up:
      return {72, 72, 141, 152};
    case NamedKey::Down:
      return {80, 80, 145, 160};
    case NamedKey::Left:
      return {75, 75, 115, 155};
    case NamedKey::Right:
      return {77, 77, 116, 157};
    case NamedKey::Home:
      return {71, 71, 119, 151};
    case NamedKey::End:
      return {79, 79, 117, 159};
    case NamedKey::PageUp:
      return {73, 73, 132, 153};
    case NamedKey::PageDown:
      return {81, 81, 118, 161};
    case NamedKey::Insert:
      return {82, 82, 146, 162};
    case NamedKey::Delete:
      return {83, 83, 147, 163};
    case NamedKey::Begin:
      return {76, 76, 143, 0};
    case NamedKey::F11:
      return {133, 135, 137, 139};
    case NamedKey::F12:
      return {134, 136, 138, 140};
    case NamedKey::ShiftTab:
      return {15, 15, 0, 0};
    // Only the CTRL column is filled, so the key alone, or with SHIFT or ALT, ends as no key in
    // pcKeyForNamed.
    case NamedKey::PrintScreen:
      return {0, 0, 114, 0};
    default:
      break;
  }
  // F1 to F10 are computed from their distance to F1, so their enumerators must stay consecutive.
  // F3 has distance 2 and gets 61 plain, 86 with SHIFT, 96 with CTRL and 106 with ALT. A new named
  // key needs its own case above, or it would be taken for a function key here.
  const auto f = static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(NamedKey::F1));
  return {static_cast<std::uint8_t>(59 + f), static_cast<std::uint8_t>(84 + f),
          static_cast<std::uint8_t>(94 + f), static_cast<std::uint8_t>(104 + f)};
}

// Scan codes run from left to right along each keyboard row, so a letter's code is the start of
// its row plus its place in it. The two arrays must keep the same row order.
constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr std::uint8_t kLetterRowStarts[] = {16, 30, 44};

// Setting bit 0x20 makes an ASCII capital small, so both cases share a code: 'S' becomes 's',
// found at place 1 of the second row, which gives 31. Callers check isLetter first, as the bit
// would change other characters too.
std::uint8_t letterScan(char32_t letter) {
  const char lower = static_cast<char>(letter | 0x20);
  for (int row = 0; row < 3; ++row) {
    const auto at = kLetterRows[row].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kLetterRowStarts[row] + at);
  }
  return 0;
}

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr char32_t kEnter = 13, kTab = 9, kBackspace = 127, kEscape = 27;

// Character 0 says that the scan code alone tells which key it is.
KeyPair special(std::uint8_t scan) { return KeyPair{0, scan}; }
// The scan code stays 0 for most text, so only the character identifies such a key.
KeyPair ordinary(std::uint8_t character, std::uint8_t scan = 0) { return KeyPair{character, scan}; }

// SHIFT plays no part here: ALT+a and ALT+A both give scan code 30. Characters without a case,
// accented letters among them, give no key.
std::optional<KeyPair> altCharacter(char32_t c) {
  if (isLetter(c)) return special(letterScan(c));
  // The digits 1 to 9 have consecutive codes, so '3' gives 122. Zero comes after 9 on the keyboard
  // and therefore has its own case, 129.
  if (c >= '1' && c <= '9') return special(static_cast<std::uint8_t>(120 + (c - '1')));
  switch (c) {
    case '0':
      return special(129);
    case '-':
      return special(130);
    case '=':
      return special(131);
    case kBackspace:
    case 8:
      return special(14);
    case kEnter:
      return special(28);
    case kTab:
      return special(165);
    case kEscape:
      return special(1);
    case '[':
      return special(26);
    case ';':
      return special(39);
    case '\'':
      return special(40);
    case '`':
      return special(41);
    case '\\':
      return special(43);
    case ',':
      return special(51);
    case '.':
      return special(52);
    case '/':
      return special(53);
    default:
      return std::nullopt;
  }
}

std::optional<KeyPair> ctrlCharacter(char32_t c) {
  // The low five bits turn a letter into its control code, whatever its case: 'c' (0x63) and 'C'
  // (0x43) both give 3.
  if (isLetter(c)) return ordinary(static_cast<std::uint8_t>(c & 0x1F));
  switch (c) {
    case '2':
    case '@':
      // The control code of '@' is 0, which cannot stand as a character in a pair, so the key is
      // told by its scan code.
      return special(3);
    case ' ':
      return ordinary(' ');
    case '[':
    case kEscape:
      return ordinary(27);
    case '\\':
      return ordinary(28);
    case ']':
      return ordinary(29);
    case '6':
    case '^':
      return ordinary(30);
    case '-':
    case '_':
      return ordinary(31);
    case kEnter:
      return ordinary(10);
    case kBackspace:
    case 8:
      return ordinary(127);
    case kTab:
      return special(148);
    default:
      return std::nullopt;
  }
}

// Handles keys without CTRL or ALT. ENTER, TAB, BACKSPACE and ESCAPE are settled first and carry a
// scan code, which sets ENTER (13, 28) apart from CTRL+M (13, 0).
std::optional<KeyPair> plainCharacter(char32_t c, bool shift) {
  switch (c) {
    case kEnter:
      return ordinary(13, 28);
    case kTab:
      return shift ? special(15) : ordinary(9, 15);
    case kBackspace:
    case 8:
      return ordinary(8, 14);
    case kEscape:
      return ordinary(27, 1);
    default:
      break;
  }
  // A sequence may give the unshifted letter together with a SHIFT modifier: 97 with SHIFT becomes
  // 65, 'A'. Other characters are kept as they come, since their shifted form depends on the
  // keyboard layout.
  if (shift && c >= 'a' && c <= 'z') c -= 0x20;
  const auto code = cp437FromCodePoint(c);
  // Code 0 is refused as well, because a pair with character 0 is read by its scan code and there
  // is none here.
  if (!code || *code == 0) return std::nullopt;
  // A character typed as text is never a control key: the picture of a code
  // below 32 (the heart of CTRL+C, the note of ENTER) gives no key. Those codes
  // come from their own keys only.
  if (c >= 0x80 && *code < 32) return std::nullopt;
  return ordinary(*code);
}

// A digit or sign of the numeric keypad. With CTRL or ALT these are no PC
// key (ALT with the keypad digits types a code by number), so they must not
// pass for CTRL+2, ALT+1 and the like; the keypad's ENTER is ENTER.
std::optional<KeyPair> keypadCharacter(char32_t character, Modifiers modifiers) {
  if (character != kEnter && (modifiers.ctrl || modifiers.alt)) return std::nullopt;
  return pcKeyForCharacter(character, modifiers);
}

// The kitty protocol's own numbers for keys without a character: the keypad
// and a few others.
std::optional<KeyPair> kittyFunctionalKey(int code, Modifiers modifiers) {
  constexpr int kKeypadZero = 57399;
  if (code >= kKeypadZero && code <= kKeypadZero + 9) {
    return keypadCharacter(static_cast<char32_t>('0' + code - kKeypadZero), modifiers);
  }
  constexpr std::string_view kKeypadSigns = "./*-+\r=,";  // 57409 to 57416
  // The '\r' at place 5 makes 57414 the keypad's ENTER, the one sign that keypadCharacter lets
  // through with CTRL or ALT.
  if (code >= 57409 && code <= 57416) {
    return keypadCharacter(static_cast<char32_t>(kKeypadSigns[code - 57409]), modifiers);
  }
  constexpr NamedKey kKeypadNamed[] = {NamedKey::Left,   NamedKey::Right,  NamedKey::Up,
                                       NamedKey::Down,   NamedKey::PageUp, NamedKey::PageDown,
                                       NamedKey::Home,   NamedKey::End,    NamedKey::Insert,
                                       NamedKey::Delete, NamedKey::Begin};  // 57417 to 57427
  // The table follows the protocol's numbering, so its order matters: 57419 is place 2, Up. These
  // keys keep their modifiers, unlike the keypad's digits and signs.
  if (code >= 57417 && code <= 57427) return pcKeyForNamed(kKeypadNamed[code - 57417], modifiers);
  if (code == 57361) return pcKeyForNamed(NamedKey::PrintScreen, modifiers);
  if (code == 57362) return pcKeyForNamed(NamedKey::Pause, modifiers);
  return std::nullopt;
}

// The first parameter is the key's number; the second holds the modifiers and, after a colon, the
// kind of event. So 97;5u is CTRL+a and gives character 1, while 97;5:3u is its release.
std::optional<KeyPair> kittyKey(const ControlSequence& sequence) {
  const auto& modifierGroup =
      sequence.parameters.size() > 1 ? sequence.parameters[1] : std::vector<int>{};
  constexpr int kRelease = 3;
  // Releases are dropped, or one keystroke would count twice. Repeats pass, so a held key goes on
  // producing pairs.
  if (modifierGroup.size() > 1 && modifierGroup[1] == kRelease) return std::nullopt;
  const Modifiers modifiers = modifiersFromParameter(sequence.parameter(1, 1));
  const int code = sequence.parameter(0, 0);
  // This is Unicode's private use area, where the protocol puts keys that have no character. It is
  // tested first so that such a number is never looked up as text.
  if (code >= 57344 && code <= 63743) return kittyFunctionalKey(code, modifiers);
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  return pcKeyForCharacter(static_cast<char32_t>(code), modifiers);
}

// The numbering has gaps, such as 16 between F5 and F6, so it cannot be computed by distance. Home
// and End have two numbers each because terminals differ.
std::optional<NamedKey> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return NamedKey::Home;
    case 2:
      return NamedKey::Insert;
    case 3:
      return NamedKey::Delete;
    case 4:
    case 8:
      return NamedKey::End;
    case 5:
      return NamedKey::PageUp;
    case 6:
      return NamedKey::PageDown;
    case 11:
      return NamedKey::F1;
    case 12:
      return NamedKey::F2;
    case 13:
      return NamedKey::F3;
    case 14:
      return NamedKey::F4;
    case 15:
      return NamedKey::F5;
    case 17:
      return NamedKey::F6;
    case 18:
      return NamedKey::F7;
    case 19:
      return NamedKey::F8;
    case 20:
      return NamedKey::F9;
    case 21:
      return NamedKey::F10;
    case 23:
      return NamedKey::F11;
    case 24:
      return NamedKey::F12;
    default:
      return std::nullopt;
  }
}

// The Linux console and rxvt send SHIFT+F3 to SHIFT+F10 as F13 to F20.
std::optional<NamedKey> shiftedFunctionKey(int number) {
  switch (number) {
    case 25:
      return NamedKey::F3;
    case 26:
      return NamedKey::F4;
    case 28:
      return NamedKey::F5;
    case 29:
      return NamedKey::F6;
    case 31:
      return NamedKey::F7;
    case 32:
      return NamedKey::F8;
    case 33:
      return NamedKey::F9;
    case 34:
      return NamedKey::F10;
    default:
      return std::nullopt;
  }
}

std::optional<NamedKey> letterFinalKey(char final) {
  switch (final) {
    case 'A':
      return NamedKey::Up;
    case 'B':
      return NamedKey::Down;
    case 'C':
      return NamedKey::Right;
    case 'D':
      return NamedKey::Left;
    case 'H':
      return NamedKey::Home;
    case 'F':
      return NamedKey::End;
    case 'E':
      return NamedKey::Begin;
    case 'P':
      return NamedKey::F1;
    case 'Q':
      return NamedKey::F2;
    case 'R':
      return NamedKey::F3;
    case 'S':
      return NamedKey::F4;
    case 'Z':
      return NamedKey::ShiftTab;
    default:
      return std::nullopt;
  }
}

// xterm's modifyOtherKeys form, which tmux uses too: CSI 27 ; modifiers ;
// character ~.
std::optional<KeyPair> modifiedOtherKey(const ControlSequence& sequence) {
  // For 27;5;105~ the code is 105 and the modifier parameter 5 means CTRL, so the result is
  // CTRL+i, the pair (9, 0), distinct from TAB's (9, 15).
  const int code = sequence.parameter(2, 0);
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  return pcKeyForCharacter(static_cast<char32_t>(code),
                           modifiersFromParameter(sequence.parameter(1, 1)));
}

std::optional<KeyPair> tildeFamily(const ControlSequence& sequence) {
  const int number = sequence.parameter(0, 0);
  // Must come before the lookups: here 27 marks a form whose character is in the third parameter,
  // not a key number.
  if (number == 27 && sequence.final == '~') return modifiedOtherKey(sequence);
  Modifiers modifiers = modifiersFromParameter(sequence.parameter(1, 1));
  // rxvt marks SHIFT with '$', CTRL with '^' and both with '@'.
  if (sequence.final == '$' || sequence.final == '@') modifiers.shift = true;
  if (sequence.final == '^' || sequence.final == '@') modifiers.ctrl = true;
  if (const auto key = tildeKey(number)) return pcKeyForNamed(*key, modifiers);
  // SHIFT is contained in the number itself, so it is added by hand: 25 becomes SHIFT+F3, scan
  // code 86.
  if (const auto key = shiftedFunctionKey(number)) {
    modifiers.shift = true;
    return pcKeyForNamed(*key, modifiers);
  }
  return std::nullopt;
}

}  // namespace

// The parameter is 1 plus a sum of bits: 1 for SHIFT, 2 for ALT, 4 for CTRL and 32 for META, which
// counts as ALT. So 6 leaves 5, SHIFT with CTRL. Values of 1 or less mean no modifier, and other
// bits are ignored.
Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & (2 | 32)) != 0, (bits & 4) != 0};
}

std::optional<KeyPair> pcKeyForNamed(NamedKey key, Modifiers modifiers) {
  // Pause has no scan row, so it must be caught before scanRowOf, whose fallback would treat it as
  // a function key.
  if (key == NamedKey::Pause) return kCtrlBreak;
  const ScanRow row = scanRowOf(key);
  std::uint8_t scan = row.plain;
  // Only one column can apply: ALT goes before CTRL, and CTRL before SHIFT. CTRL+SHIFT+Up
  // therefore gives 141, the same as CTRL+Up.
  if (modifiers.alt) {
    scan = row.alt;
  } else if (modifiers.ctrl) {
    scan = row.ctrl;
  } else if (modifiers.shift) {
    scan = row.shift;
  }
  if (scan == 0) return std::nullopt;
  return special(scan);
}

// Uses the same precedence as pcKeyForNamed; SHIFT matters only when neither ALT nor CTRL is held.
std::optional<KeyPair> pcKeyForCharacter(char32_t character, Modifiers modifiers) {
  if (modifiers.alt) return altCharacter(character);
  if (modifiers.ctrl) return ctrlCharacter(character);
  return plainCharacter(character, modifiers.shift);
}

// Gives the first value of a parameter, the part before any colon: for 97;5:3 the parameter at
// index 1 is 5. The fallback covers both a parameter that is missing and one left empty.
int ControlSequence::parameter(std::size_t index, int fallback) const {
  if (index >= parameters.size() || parameters[index].empty()) return fallback;
  return parameters[index][0];
}

std::optional<KeyPair> keyOfCsi(const ControlSequence& sequence) {
  // A prefix or intermediate characters mark a sequence that is no key, even if its final
  // character matches one below.
  if (sequence.prefix != 0 || !sequence.intermediates.empty()) return std::nullopt;
  switch (sequence.final) {
    case '~':
    case '$':
    case '^':
    case '@':
      return tildeFamily(sequence);
    case 'u':
      return kittyKey(sequence);
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt: SHIFT with an arrow
      constexpr NamedKey kArrows[] = {NamedKey::Up, NamedKey::Down, NamedKey::Right,
                                      NamedKey::Left};
      Modifiers modifiers = modifiersFromParameter(sequence.parameter(1, 1));
      modifiers.shift = true;
      // The arrows stand in the order of the final letters, so 'c' is place 2, Right.
      return pcKeyForNamed(kArrows[sequence.final - 'a'], modifiers);
    }
    default:
      break;
  }
  // For example, 1;5C is Right with modifier parameter 5, CTRL, and gives scan code 116.
  const auto key = letterFinalKey(sequence.final);
  if (!key) return std::nullopt;
  // A plain CSI 1 ; m X carries the modifiers in its second parameter.
  return pcKeyForNamed(*key, modifiersFromParameter(sequence.parameter(1, 1)));
}

std::optional<KeyPair> keyOfSs3(int modifierParameter, char final) {
  Modifiers modifiers = modifiersFromParameter(modifierParameter);
  if (final >= 'a' && final <= 'd') {  // rxvt: CTRL with an arrow
    constexpr NamedKey kArrows[] = {NamedKey::Up, NamedKey::Down, NamedKey::Right, NamedKey::Left};
    modifiers.ctrl = true;
    return pcKeyForNamed(kArrows[final - 'a'], modifiers);
  }
  if (final == 'M') return keypadCharacter(kEnter, modifiers);
  if (final == 'X') return keypadCharacter('=', modifiers);
  if (final >= 'j' && final <= 'y') {  // the keypad in application mode
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    // The 16 characters match the finals 'j' to 'y' one for one: 'p' is place 6, the digit 0.
    return keypadCharacter(static_cast<char32_t>(kKeypad[final - 'j']), modifiers);
  }
  const auto key = letterFinalKey(final);
  // letterFinalKey also serves the CSI form, where 'Z' is SHIFT+TAB; after SS3 it is not accepted
  // as that key.
  if (!key || *key == NamedKey::ShiftTab) return std::nullopt;
  return pcKeyForNamed(*key, modifiers);
}

// The finals 'A' to 'E' are F1 to F5, so 'C' gives F3, scan code 61. This form carries no
// modifiers.
std::optional<KeyPair> keyOfLinuxFunction(char final) {
  if (final < 'A' || final > 'E') return std::nullopt;
  return pcKeyForNamed(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (final - 'A')),
                       Modifiers{});
}

}  // namespace quobex
