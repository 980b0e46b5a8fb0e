#include "platform/terminal/key_sequences.h"

#include <string_view>

#include "platform/system/cp437.h"

namespace quobex {

namespace {

constexpr char32_t kEnter = 13, kTab = 9, kBackspace = 127, kEscape = 27;

constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};
constexpr Modifiers kCtrlShift{true, false, true};
constexpr Modifiers kAltOnly{false, true, false};
constexpr Modifiers kAltShift{true, true, false};

constexpr KeyMeaning named(NamedKey key, Modifiers modifiers = {}) {
  return KeyMeaning{KeyCap{key, 0}, modifiers};
}

Modifiers operator|(Modifiers a, Modifiers b) {
  return Modifiers{a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

// Every key sequence the decoder knows. The templates are xterm's forms;
// `_` takes every modifier value (ESC [ 1 ; 5 D is CTRL+LEFT, ESC [ 1 D and
// ESC [ D plain LEFT). The terminfo rows name what an entry's string means.
constexpr KeySequence kKeySequences[] = {
    // form, terminfo, meaning
    {"ESC [ 1 ; _ A", "kcuu1", named(NamedKey::Up)},
    {"ESC [ 1 ; _ B", "kcud1", named(NamedKey::Down)},
    {"ESC [ 1 ; _ C", "kcuf1", named(NamedKey::Right)},
    {"ESC [ 1 ; _ D", "kcub1", named(NamedKey::Left)},
    {"ESC [ 1 ; _ H", "khome", named(NamedKey::Home)},
    {"ESC [ 1 ; _ F", "kend", named(NamedKey::End)},
    {"ESC [ 1 ; _ E", "", named(NamedKey::Begin)},
    {"ESC [ 1 ; _ P", "kf1", named(NamedKey::F1)},
    {"ESC [ 1 ; _ Q", "kf2", named(NamedKey::F2)},
    {"ESC [ 1 ; _ R", "kf3", named(NamedKey::F3)},
    {"ESC [ 1 ; _ S", "kf4", named(NamedKey::F4)},
    {"ESC [ 1 ; _ Z", "kcbt", KeyMeaning{KeyCap{NamedKey::None, '\t'}, kShift}},
    {"ESC [ 1 ; _ ~", "", named(NamedKey::Home)},
    {"ESC [ 2 ; _ ~", "kich1", named(NamedKey::Insert)},
    {"ESC [ 3 ; _ ~", "kdch1", named(NamedKey::Delete)},
    {"ESC [ 4 ; _ ~", "", named(NamedKey::End)},
    {"ESC [ 5 ; _ ~", "kpp", named(NamedKey::PageUp)},
    {"ESC [ 6 ; _ ~", "knp", named(NamedKey::PageDown)},
    {"ESC [ 7 ; _ ~", "", named(NamedKey::Home)},  // rxvt
    {"ESC [ 8 ; _ ~", "", named(NamedKey::End)},   // rxvt
    {"ESC [ 11 ; _ ~", "", named(NamedKey::F1)},   // rxvt
    {"ESC [ 12 ; _ ~", "", named(NamedKey::F2)},
    {"ESC [ 13 ; _ ~", "", named(NamedKey::F3)},
    {"ESC [ 14 ; _ ~", "", named(NamedKey::F4)},
    {"ESC [ 15 ; _ ~", "kf5", named(NamedKey::F5)},
    {"ESC [ 17 ; _ ~", "kf6", named(NamedKey::F6)},
    {"ESC [ 18 ; _ ~", "kf7", named(NamedKey::F7)},
    {"ESC [ 19 ; _ ~", "kf8", named(NamedKey::F8)},
    {"ESC [ 20 ; _ ~", "kf9", named(NamedKey::F9)},
    {"ESC [ 21 ; _ ~", "kf10", named(NamedKey::F10)},
    {"ESC [ 23 ; _ ~", "kf11", named(NamedKey::F11)},
    {"ESC [ 24 ; _ ~", "kf12", named(NamedKey::F12)},
    // The Linux console and rxvt send SHIFT+F3 to SHIFT+F10 as F13 to F20.
    {"ESC [ 25 ; _ ~", "", named(NamedKey::F3, kShift)},
    {"ESC [ 26 ; _ ~", "", named(NamedKey::F4, kShift)},
    {"ESC [ 28 ; _ ~", "", named(NamedKey::F5, kShift)},
    {"ESC [ 29 ; _ ~", "", named(NamedKey::F6, kShift)},
    {"ESC [ 31 ; _ ~", "", named(NamedKey::F7, kShift)},
    {"ESC [ 32 ; _ ~", "", named(NamedKey::F8, kShift)},
    {"ESC [ 33 ; _ ~", "", named(NamedKey::F9, kShift)},
    {"ESC [ 34 ; _ ~", "", named(NamedKey::F10, kShift)},
    // The kitty keyboard protocol's numbers for keys without a character.
    {"ESC [ 57417 ; _ u", "", named(NamedKey::Left)},
    {"ESC [ 57418 ; _ u", "", named(NamedKey::Right)},
    {"ESC [ 57419 ; _ u", "", named(NamedKey::Up)},
    {"ESC [ 57420 ; _ u", "", named(NamedKey::Down)},
    {"ESC [ 57421 ; _ u", "", named(NamedKey::PageUp)},
    {"ESC [ 57422 ; _ u", "", named(NamedKey::PageDown)},
    {"ESC [ 57423 ; _ u", "", named(NamedKey::Home)},
    {"ESC [ 57424 ; _ u", "", named(NamedKey::End)},
    {"ESC [ 57425 ; _ u", "", named(NamedKey::Insert)},
    {"ESC [ 57426 ; _ u", "", named(NamedKey::Delete)},
    {"ESC [ 57427 ; _ u", "", named(NamedKey::Begin)},
    {"ESC [ 57361 ; _ u", "", named(NamedKey::PrintScreen)},
    {"ESC [ 57362 ; _ u", "", named(NamedKey::Pause)},
    // Keys with modifiers as terminfo names them (xterm's convention: the
    // number after the name is the modifier parameter, kf13 to kf24 are
    // SHIFT+F1 to SHIFT+F12, kf25 to kf36 CTRL, kf37 to kf48 CTRL+SHIFT, kf49
    // to kf60 ALT, kf61 to kf63 ALT+SHIFT).
    {"", "kbs", KeyMeaning{KeyCap{NamedKey::None, 8}, {}}},
    {"", "kri", named(NamedKey::Up, kShift)},
    {"", "kind", named(NamedKey::Down, kShift)},
    {"", "kLFT", named(NamedKey::Left, kShift)},
    {"", "kRIT", named(NamedKey::Right, kShift)},
    {"", "kHOM", named(NamedKey::Home, kShift)},
    {"", "kEND", named(NamedKey::End, kShift)},
    {"", "kPRV", named(NamedKey::PageUp, kShift)},
    {"", "kNXT", named(NamedKey::PageDown, kShift)},
    {"", "kIC", named(NamedKey::Insert, kShift)},
    {"", "kDC", named(NamedKey::Delete, kShift)},
    {"", "kUP3", named(NamedKey::Up, kAltOnly)},
    {"", "kDN3", named(NamedKey::Down, kAltOnly)},
    {"", "kLFT3", named(NamedKey::Left, kAltOnly)},
    {"", "kRIT3", named(NamedKey::Right, kAltOnly)},
    {"", "kHOM3", named(NamedKey::Home, kAltOnly)},
    {"", "kEND3", named(NamedKey::End, kAltOnly)},
    {"", "kPRV3", named(NamedKey::PageUp, kAltOnly)},
    {"", "kNXT3", named(NamedKey::PageDown, kAltOnly)},
    {"", "kIC3", named(NamedKey::Insert, kAltOnly)},
    {"", "kDC3", named(NamedKey::Delete, kAltOnly)},
    {"", "kUP5", named(NamedKey::Up, kCtrl)},
    {"", "kDN5", named(NamedKey::Down, kCtrl)},
    {"", "kLFT5", named(NamedKey::Left, kCtrl)},
    {"", "kRIT5", named(NamedKey::Right, kCtrl)},
    {"", "kHOM5", named(NamedKey::Home, kCtrl)},
    {"", "kEND5", named(NamedKey::End, kCtrl)},
    {"", "kPRV5", named(NamedKey::PageUp, kCtrl)},
    {"", "kNXT5", named(NamedKey::PageDown, kCtrl)},
    {"", "kIC5", named(NamedKey::Insert, kCtrl)},
    {"", "kDC5", named(NamedKey::Delete, kCtrl)},
    {"", "kf13", named(NamedKey::F1, kShift)},
    {"", "kf14", named(NamedKey::F2, kShift)},
    {"", "kf15", named(NamedKey::F3, kShift)},
    {"", "kf16", named(NamedKey::F4, kShift)},
    {"", "kf17", named(NamedKey::F5, kShift)},
    {"", "kf18", named(NamedKey::F6, kShift)},
    {"", "kf19", named(NamedKey::F7, kShift)},
    {"", "kf20", named(NamedKey::F8, kShift)},
    {"", "kf21", named(NamedKey::F9, kShift)},
    {"", "kf22", named(NamedKey::F10, kShift)},
    {"", "kf23", named(NamedKey::F11, kShift)},
    {"", "kf24", named(NamedKey::F12, kShift)},
    {"", "kf25", named(NamedKey::F1, kCtrl)},
    {"", "kf26", named(NamedKey::F2, kCtrl)},
    {"", "kf27", named(NamedKey::F3, kCtrl)},
    {"", "kf28", named(NamedKey::F4, kCtrl)},
    {"", "kf29", named(NamedKey::F5, kCtrl)},
    {"", "kf30", named(NamedKey::F6, kCtrl)},
    {"", "kf31", named(NamedKey::F7, kCtrl)},
    {"", "kf32", named(NamedKey::F8, kCtrl)},
    {"", "kf33", named(NamedKey::F9, kCtrl)},
    {"", "kf34", named(NamedKey::F10, kCtrl)},
    {"", "kf35", named(NamedKey::F11, kCtrl)},
    {"", "kf36", named(NamedKey::F12, kCtrl)},
    {"", "kf37", named(NamedKey::F1, kCtrlShift)},
    {"", "kf38", named(NamedKey::F2, kCtrlShift)},
    {"", "kf39", named(NamedKey::F3, kCtrlShift)},
    {"", "kf40", named(NamedKey::F4, kCtrlShift)},
    {"", "kf41", named(NamedKey::F5, kCtrlShift)},
    {"", "kf42", named(NamedKey::F6, kCtrlShift)},
    {"", "kf43", named(NamedKey::F7, kCtrlShift)},
    {"", "kf44", named(NamedKey::F8, kCtrlShift)},
    {"", "kf45", named(NamedKey::F9, kCtrlShift)},
    {"", "kf46", named(NamedKey::F10, kCtrlShift)},
    {"", "kf47", named(NamedKey::F11, kCtrlShift)},
    {"", "kf48", named(NamedKey::F12, kCtrlShift)},
    {"", "kf49", named(NamedKey::F1, kAltOnly)},
    {"", "kf50", named(NamedKey::F2, kAltOnly)},
    {"", "kf51", named(NamedKey::F3, kAltOnly)},
    {"", "kf52", named(NamedKey::F4, kAltOnly)},
    {"", "kf53", named(NamedKey::F5, kAltOnly)},
    {"", "kf54", named(NamedKey::F6, kAltOnly)},
    {"", "kf55", named(NamedKey::F7, kAltOnly)},
    {"", "kf56", named(NamedKey::F8, kAltOnly)},
    {"", "kf57", named(NamedKey::F9, kAltOnly)},
    {"", "kf58", named(NamedKey::F10, kAltOnly)},
    {"", "kf59", named(NamedKey::F11, kAltOnly)},
    {"", "kf60", named(NamedKey::F12, kAltOnly)},
    {"", "kf61", named(NamedKey::F1, kAltShift)},
    {"", "kf62", named(NamedKey::F2, kAltShift)},
    {"", "kf63", named(NamedKey::F3, kAltShift)},
};

// The other forms of the template keys: a sequence with this introducer
// ('[' for CSI, 'O' for SS3) and final byte is the template with the
// canonical final byte, with the modifiers the form stands for added.
struct FinalAlias {
  char introducer;
  char final;
  char canonical;
  Modifiers modifiers;
};

constexpr FinalAlias kFinalAliases[] = {
    // ESC O A is ESC [ A: the cursor and function keys in application mode.
    {'O', 'A', 'A', {}},
    {'O', 'B', 'B', {}},
    {'O', 'C', 'C', {}},
    {'O', 'D', 'D', {}},
    {'O', 'H', 'H', {}},
    {'O', 'F', 'F', {}},
    {'O', 'E', 'E', {}},
    {'O', 'P', 'P', {}},
    {'O', 'Q', 'Q', {}},
    {'O', 'R', 'R', {}},
    {'O', 'S', 'S', {}},
    // rxvt: ESC [ 2 $ is ESC [ 2 ; 2 ~ (SHIFT), ^ is CTRL, @ both.
    {'[', '$', '~', kShift},
    {'[', '^', '~', kCtrl},
    {'[', '@', '~', kCtrlShift},
    // rxvt: ESC [ a is SHIFT+UP, ESC O a CTRL+UP.
    {'[', 'a', 'A', kShift},
    {'[', 'b', 'B', kShift},
    {'[', 'c', 'C', kShift},
    {'[', 'd', 'D', kShift},
    {'O', 'a', 'A', kCtrl},
    {'O', 'b', 'B', kCtrl},
    {'O', 'c', 'C', kCtrl},
    {'O', 'd', 'D', kCtrl},
};

// The Linux console's F1 to F5, as the sequences other terminals send.
constexpr char kLinuxFunctionAliases[][6] = {
    "\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~", "\x1b[15~",  // ESC [ [ A to ESC [ [ E
};

// A template's number and final byte: "ESC [ 24 ; _ ~" is (24, '~').
struct TemplateKey {
  int number = 0;
  char final = 0;
  friend bool operator==(const TemplateKey&, const TemplateKey&) = default;
};

std::optional<TemplateKey> parseTemplate(std::string_view form) {
  constexpr std::string_view kLead = "ESC [ ";
  constexpr std::string_view kModifier = " ; _ ";
  if (!form.starts_with(kLead)) return std::nullopt;
  form.remove_prefix(kLead.size());
  TemplateKey key;
  std::size_t digits = 0;
  while (digits < form.size() && form[digits] >= '0' && form[digits] <= '9') {
    key.number = key.number * 10 + (form[digits] - '0');
    ++digits;
  }
  form.remove_prefix(digits);
  if (digits == 0 || !form.starts_with(kModifier) || form.size() != kModifier.size() + 1) {
    return std::nullopt;
  }
  key.final = form.back();
  return key;
}

const KeySequence* templateRow(TemplateKey wanted) {
  static const auto parsed = [] {
    std::vector<std::pair<TemplateKey, const KeySequence*>> rows;
    for (const KeySequence& row : kKeySequences) {
      if (const auto key = parseTemplate(row.form)) rows.emplace_back(*key, &row);
    }
    return rows;
  }();
  for (const auto& [key, row] : parsed) {
    if (key == wanted) return row;
  }
  return nullptr;
}

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyPair special(std::uint8_t scan) { return KeyPair{0, scan}; }
KeyPair ordinary(std::uint8_t character, std::uint8_t scan = 0) { return KeyPair{character, scan}; }

std::optional<KeyPair> specialOfCharacterKey(char32_t c, Modifiers modifiers) {
  if (c >= 128) return std::nullopt;
  const auto scan = scanOfCharacterKey(static_cast<char>(c), modifiers);
  if (!scan) return std::nullopt;
  return special(*scan);
}

std::optional<KeyPair> ctrlCharacter(char32_t c) {
  if (isLetter(c)) return ordinary(static_cast<std::uint8_t>(c & 0x1F));
  switch (c) {
    case '@':  // SHIFT+2
      return specialOfCharacterKey('2', kCtrl);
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
    default:
      return specialOfCharacterKey(c, kCtrl);
  }
}

std::optional<KeyPair> plainCharacter(char32_t c, bool shift) {
  switch (c) {
    case kEnter:
      return ordinary(13, 28);
    case kTab:
      return shift ? specialOfCharacterKey(c, kShift) : ordinary(9, 15);
    case kBackspace:
    case 8:
      return ordinary(8, 14);
    case kEscape:
      return ordinary(27, 1);
    default:
      break;
  }
  if (shift && c >= 'a' && c <= 'z') c -= 0x20;
  const auto code = cp437FromCodePoint(c);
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

// The kitty protocol's numbers for the keypad's digits and signs.
std::optional<KeyPair> kittyKeypadCharacter(int code, Modifiers modifiers) {
  constexpr int kKeypadZero = 57399;
  if (code >= kKeypadZero && code <= kKeypadZero + 9) {
    return keypadCharacter(static_cast<char32_t>('0' + code - kKeypadZero), modifiers);
  }
  constexpr std::string_view kKeypadSigns = "./*-+\r=,";  // 57409 to 57416
  if (code >= 57409 && code <= 57416) {
    return keypadCharacter(static_cast<char32_t>(kKeypadSigns[code - 57409]), modifiers);
  }
  return std::nullopt;
}

// A key of the template table: its number and final byte after the aliases,
// with the modifiers of the sequence.
std::optional<KeyPair> templateKey(TemplateKey key, Modifiers modifiers) {
  const KeySequence* row = templateRow(key);
  if (row == nullptr) return std::nullopt;
  return pcKeyFor(row->meaning, modifiers);
}

std::optional<KeyPair> kittyKey(const ControlSequence& sequence, Modifiers held) {
  const auto& modifierGroup =
      sequence.parameters.size() > 1 ? sequence.parameters[1] : std::vector<int>{};
  constexpr int kRelease = 3;
  if (modifierGroup.size() > 1 && modifierGroup[1] == kRelease) return std::nullopt;
  const Modifiers modifiers = modifiersFromParameter(sequence.parameter(1, 1)) | held;
  const int code = sequence.parameter(0, 0);
  if (code >= 57344 && code <= 63743) {
    if (const auto key = kittyKeypadCharacter(code, modifiers)) return key;
    return templateKey({code, 'u'}, modifiers);
  }
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  return pcKeyForCharacter(static_cast<char32_t>(code), modifiers);
}

// xterm's modifyOtherKeys form, which tmux uses too: CSI 27 ; modifiers ;
// character ~.
std::optional<KeyPair> modifiedOtherKey(const ControlSequence& sequence, Modifiers held) {
  const int code = sequence.parameter(2, 0);
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  return pcKeyForCharacter(static_cast<char32_t>(code),
                           modifiersFromParameter(sequence.parameter(1, 1)) | held);
}

const FinalAlias* aliasOf(char introducer, char final) {
  for (const FinalAlias& alias : kFinalAliases) {
    if (alias.introducer == introducer && alias.final == final) return &alias;
  }
  return nullptr;
}

}  // namespace

std::span<const KeySequence> keySequences() { return kKeySequences; }

std::span<const char* const> terminfoKeyNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> list;
    for (const KeySequence& row : kKeySequences) {
      if (row.terminfo[0] != '\0') list.push_back(row.terminfo);
    }
    return list;
  }();
  return names;
}

Modifiers modifiersFromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & (2 | 32)) != 0, (bits & 4) != 0};
}

std::optional<KeyPair> pcKeyForNamed(NamedKey key, Modifiers modifiers) {
  if (key == NamedKey::Pause) return kCtrlBreak;
  const auto scan = scanOfNamedKey(key, modifiers);
  if (!scan) return std::nullopt;
  return special(*scan);
}

std::optional<KeyPair> pcKeyForCharacter(char32_t character, Modifiers modifiers) {
  if (modifiers.alt) return specialOfCharacterKey(character, modifiers);
  if (modifiers.ctrl) return ctrlCharacter(character);
  return plainCharacter(character, modifiers.shift);
}

std::optional<KeyPair> pcKeyFor(const KeyMeaning& meaning, Modifiers held) {
  const Modifiers modifiers = meaning.modifiers | held;
  if (meaning.key.named != NamedKey::None) return pcKeyForNamed(meaning.key.named, modifiers);
  return pcKeyForCharacter(static_cast<unsigned char>(meaning.key.character), modifiers);
}

std::optional<KeyMeaning> meaningOfTerminfoKey(std::string_view capability) {
  for (const KeySequence& row : kKeySequences) {
    if (row.terminfo[0] != '\0' && std::string_view(row.terminfo) == capability) {
      return row.meaning;
    }
  }
  return std::nullopt;
}

int ControlSequence::parameter(std::size_t index, int fallback) const {
  if (index >= parameters.size() || parameters[index].empty()) return fallback;
  return parameters[index][0];
}

std::optional<KeyPair> keyOfCsi(const ControlSequence& sequence, Modifiers held) {
  if (sequence.prefix != 0 || !sequence.intermediates.empty()) return std::nullopt;
  if (sequence.final == 'u') return kittyKey(sequence, held);
  int number = sequence.parameter(0, 0);
  if (number == 27 && sequence.final == '~') return modifiedOtherKey(sequence, held);
  Modifiers modifiers = modifiersFromParameter(sequence.parameter(1, 1)) | held;
  char final = sequence.final;
  if (const FinalAlias* alias = aliasOf('[', final)) {
    final = alias->canonical;
    modifiers = modifiers | alias->modifiers;
  }
  // The letter keys carry no number of their own: ESC [ D, ESC [ 1 ; 5 D.
  if (final != '~') number = 1;
  return templateKey({number, final}, modifiers);
}

std::optional<KeyPair> keyOfSs3(int modifierParameter, char final) {
  Modifiers modifiers = modifiersFromParameter(modifierParameter);
  if (final == 'M') return keypadCharacter(kEnter, modifiers);
  if (final == 'X') return keypadCharacter('=', modifiers);
  if (final >= 'j' && final <= 'y') {  // the keypad in application mode
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    return keypadCharacter(static_cast<char32_t>(kKeypad[final - 'j']), modifiers);
  }
  const FinalAlias* alias = aliasOf('O', final);
  if (alias == nullptr) return std::nullopt;
  return templateKey({1, alias->canonical}, modifiers | alias->modifiers);
}

std::string_view linuxFunctionAlias(char final) {
  if (final < 'A' || final > 'E') return {};
  return kLinuxFunctionAliases[final - 'A'];
}

}  // namespace quobex
