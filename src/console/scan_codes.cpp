#include "console/scan_codes.h"

#include <array>

namespace quobex {

namespace {

constexpr KeyCap named(NamedKey key) { return KeyCap{key, 0}; }
constexpr KeyCap character(char c) { return KeyCap{NamedKey::None, c}; }

constexpr bool kListed = true;
constexpr bool kDropped = false;

// The listed keys are those the poll returns as the character 0 and the scan
// code; no special key has the scan code 13 or 27, and only the four cursor
// keys have 72, 75, 77 and 80. SHIFT with a key that has no SHIFT form of its
// own (the cursor and editing keys) gives the key's own row.
constexpr SpecialKey kSpecialKeys[] = {
    // scan, key, modifier, poll
    {1, character(27), Modifier::Alt, kDropped},                   // ALT+ESCAPE
    {3, character('2'), Modifier::Ctrl, kListed},                  // CTRL+2, the NUL character
    {14, character(8), Modifier::Alt, kDropped},                   // ALT+BACKSPACE
    {15, character(9), Modifier::Shift, kListed},                  // SHIFT+TAB
    {16, character('q'), Modifier::Alt, kListed},                  // ALT+Q
    {17, character('w'), Modifier::Alt, kListed},                  // ALT+W
    {18, character('e'), Modifier::Alt, kListed},                  // ALT+E
    {19, character('r'), Modifier::Alt, kListed},                  // ALT+R
    {20, character('t'), Modifier::Alt, kListed},                  // ALT+T
    {21, character('y'), Modifier::Alt, kListed},                  // ALT+Y
    {22, character('u'), Modifier::Alt, kListed},                  // ALT+U
    {23, character('i'), Modifier::Alt, kListed},                  // ALT+I
    {24, character('o'), Modifier::Alt, kListed},                  // ALT+O
    {25, character('p'), Modifier::Alt, kListed},                  // ALT+P
    {26, character('['), Modifier::Alt, kDropped},                 // ALT+[
    {28, character(13), Modifier::Alt, kDropped},                  // ALT+ENTER
    {30, character('a'), Modifier::Alt, kListed},                  // ALT+A
    {31, character('s'), Modifier::Alt, kListed},                  // ALT+S
    {32, character('d'), Modifier::Alt, kListed},                  // ALT+D
    {33, character('f'), Modifier::Alt, kListed},                  // ALT+F
    {34, character('g'), Modifier::Alt, kListed},                  // ALT+G
    {35, character('h'), Modifier::Alt, kListed},                  // ALT+H
    {36, character('j'), Modifier::Alt, kListed},                  // ALT+J
    {37, character('k'), Modifier::Alt, kListed},                  // ALT+K
    {38, character('l'), Modifier::Alt, kListed},                  // ALT+L
    {39, character(';'), Modifier::Alt, kDropped},                 // ALT+;
    {40, character('\''), Modifier::Alt, kDropped},                // ALT+'
    {41, character('`'), Modifier::Alt, kDropped},                 // ALT+`
    {43, character('\\'), Modifier::Alt, kDropped},                // ALT+backslash
    {44, character('z'), Modifier::Alt, kListed},                  // ALT+Z
    {45, character('x'), Modifier::Alt, kListed},                  // ALT+X
    {46, character('c'), Modifier::Alt, kListed},                  // ALT+C
    {47, character('v'), Modifier::Alt, kListed},                  // ALT+V
    {48, character('b'), Modifier::Alt, kListed},                  // ALT+B
    {49, character('n'), Modifier::Alt, kListed},                  // ALT+N
    {50, character('m'), Modifier::Alt, kListed},                  // ALT+M
    {51, character(','), Modifier::Alt, kDropped},                 // ALT+,
    {52, character('.'), Modifier::Alt, kDropped},                 // ALT+.
    {53, character('/'), Modifier::Alt, kDropped},                 // ALT+/
    {59, named(NamedKey::F1), Modifier::None, kListed},            // F1
    {60, named(NamedKey::F2), Modifier::None, kListed},            // F2
    {61, named(NamedKey::F3), Modifier::None, kListed},            // F3
    {62, named(NamedKey::F4), Modifier::None, kListed},            // F4
    {63, named(NamedKey::F5), Modifier::None, kListed},            // F5
    {64, named(NamedKey::F6), Modifier::None, kListed},            // F6
    {65, named(NamedKey::F7), Modifier::None, kListed},            // F7
    {66, named(NamedKey::F8), Modifier::None, kListed},            // F8
    {67, named(NamedKey::F9), Modifier::None, kListed},            // F9
    {68, named(NamedKey::F10), Modifier::None, kListed},           // F10
    {71, named(NamedKey::Home), Modifier::None, kListed},          // HOME
    {72, named(NamedKey::Up), Modifier::None, kListed},            // UP
    {73, named(NamedKey::PageUp), Modifier::None, kListed},        // PAGE UP
    {75, named(NamedKey::Left), Modifier::None, kListed},          // LEFT
    {76, named(NamedKey::Begin), Modifier::None, kDropped},        // keypad 5
    {77, named(NamedKey::Right), Modifier::None, kListed},         // RIGHT
    {79, named(NamedKey::End), Modifier::None, kListed},           // END
    {80, named(NamedKey::Down), Modifier::None, kListed},          // DOWN
    {81, named(NamedKey::PageDown), Modifier::None, kListed},      // PAGE DOWN
    {82, named(NamedKey::Insert), Modifier::None, kListed},        // INSERT
    {83, named(NamedKey::Delete), Modifier::None, kListed},        // DELETE
    {84, named(NamedKey::F1), Modifier::Shift, kListed},           // SHIFT+F1
    {85, named(NamedKey::F2), Modifier::Shift, kListed},           // SHIFT+F2
    {86, named(NamedKey::F3), Modifier::Shift, kListed},           // SHIFT+F3
    {87, named(NamedKey::F4), Modifier::Shift, kListed},           // SHIFT+F4
    {88, named(NamedKey::F5), Modifier::Shift, kListed},           // SHIFT+F5
    {89, named(NamedKey::F6), Modifier::Shift, kListed},           // SHIFT+F6
    {90, named(NamedKey::F7), Modifier::Shift, kListed},           // SHIFT+F7
    {91, named(NamedKey::F8), Modifier::Shift, kListed},           // SHIFT+F8
    {92, named(NamedKey::F9), Modifier::Shift, kListed},           // SHIFT+F9
    {93, named(NamedKey::F10), Modifier::Shift, kListed},          // SHIFT+F10
    {94, named(NamedKey::F1), Modifier::Ctrl, kListed},            // CTRL+F1
    {95, named(NamedKey::F2), Modifier::Ctrl, kListed},            // CTRL+F2
    {96, named(NamedKey::F3), Modifier::Ctrl, kListed},            // CTRL+F3
    {97, named(NamedKey::F4), Modifier::Ctrl, kListed},            // CTRL+F4
    {98, named(NamedKey::F5), Modifier::Ctrl, kListed},            // CTRL+F5
    {99, named(NamedKey::F6), Modifier::Ctrl, kListed},            // CTRL+F6
    {100, named(NamedKey::F7), Modifier::Ctrl, kListed},           // CTRL+F7
    {101, named(NamedKey::F8), Modifier::Ctrl, kListed},           // CTRL+F8
    {102, named(NamedKey::F9), Modifier::Ctrl, kListed},           // CTRL+F9
    {103, named(NamedKey::F10), Modifier::Ctrl, kListed},          // CTRL+F10
    {104, named(NamedKey::F1), Modifier::Alt, kListed},            // ALT+F1
    {105, named(NamedKey::F2), Modifier::Alt, kListed},            // ALT+F2
    {106, named(NamedKey::F3), Modifier::Alt, kListed},            // ALT+F3
    {107, named(NamedKey::F4), Modifier::Alt, kListed},            // ALT+F4
    {108, named(NamedKey::F5), Modifier::Alt, kListed},            // ALT+F5
    {109, named(NamedKey::F6), Modifier::Alt, kListed},            // ALT+F6
    {110, named(NamedKey::F7), Modifier::Alt, kListed},            // ALT+F7
    {111, named(NamedKey::F8), Modifier::Alt, kListed},            // ALT+F8
    {112, named(NamedKey::F9), Modifier::Alt, kListed},            // ALT+F9
    {113, named(NamedKey::F10), Modifier::Alt, kListed},           // ALT+F10
    {114, named(NamedKey::PrintScreen), Modifier::Ctrl, kListed},  // CTRL+PRINT SCREEN
    {115, named(NamedKey::Left), Modifier::Ctrl, kListed},         // CTRL+LEFT
    {116, named(NamedKey::Right), Modifier::Ctrl, kListed},        // CTRL+RIGHT
    {117, named(NamedKey::End), Modifier::Ctrl, kListed},          // CTRL+END
    {118, named(NamedKey::PageDown), Modifier::Ctrl, kListed},     // CTRL+PAGE DOWN
    {119, named(NamedKey::Home), Modifier::Ctrl, kListed},         // CTRL+HOME
    {120, character('1'), Modifier::Alt, kListed},                 // ALT+1
    {121, character('2'), Modifier::Alt, kListed},                 // ALT+2
    {122, character('3'), Modifier::Alt, kListed},                 // ALT+3
    {123, character('4'), Modifier::Alt, kListed},                 // ALT+4
    {124, character('5'), Modifier::Alt, kListed},                 // ALT+5
    {125, character('6'), Modifier::Alt, kListed},                 // ALT+6
    {126, character('7'), Modifier::Alt, kListed},                 // ALT+7
    {127, character('8'), Modifier::Alt, kListed},                 // ALT+8
    {128, character('9'), Modifier::Alt, kListed},                 // ALT+9
    {129, character('0'), Modifier::Alt, kListed},                 // ALT+0
    {130, character('-'), Modifier::Alt, kListed},                 // ALT+minus
    {131, character('='), Modifier::Alt, kListed},                 // ALT+equals
    {132, named(NamedKey::PageUp), Modifier::Ctrl, kListed},       // CTRL+PAGE UP
    {133, named(NamedKey::F11), Modifier::None, kListed},          // F11
    {134, named(NamedKey::F12), Modifier::None, kListed},          // F12
    {135, named(NamedKey::F11), Modifier::Shift, kListed},         // SHIFT+F11
    {136, named(NamedKey::F12), Modifier::Shift, kListed},         // SHIFT+F12
    {137, named(NamedKey::F11), Modifier::Ctrl, kListed},          // CTRL+F11
    {138, named(NamedKey::F12), Modifier::Ctrl, kListed},          // CTRL+F12
    {139, named(NamedKey::F11), Modifier::Alt, kListed},           // ALT+F11
    {140, named(NamedKey::F12), Modifier::Alt, kListed},           // ALT+F12
    {141, named(NamedKey::Up), Modifier::Ctrl, kDropped},          // CTRL+UP
    {143, named(NamedKey::Begin), Modifier::Ctrl, kDropped},       // CTRL+keypad 5
    {145, named(NamedKey::Down), Modifier::Ctrl, kDropped},        // CTRL+DOWN
    {146, named(NamedKey::Insert), Modifier::Ctrl, kDropped},      // CTRL+INSERT
    {147, named(NamedKey::Delete), Modifier::Ctrl, kDropped},      // CTRL+DELETE
    {148, character(9), Modifier::Ctrl, kDropped},                 // CTRL+TAB
    {151, named(NamedKey::Home), Modifier::Alt, kDropped},         // ALT+HOME
    {152, named(NamedKey::Up), Modifier::Alt, kDropped},           // ALT+UP
    {153, named(NamedKey::PageUp), Modifier::Alt, kDropped},       // ALT+PAGE UP
    {155, named(NamedKey::Left), Modifier::Alt, kDropped},         // ALT+LEFT
    {157, named(NamedKey::Right), Modifier::Alt, kDropped},        // ALT+RIGHT
    {159, named(NamedKey::End), Modifier::Alt, kDropped},          // ALT+END
    {160, named(NamedKey::Down), Modifier::Alt, kDropped},         // ALT+DOWN
    {161, named(NamedKey::PageDown), Modifier::Alt, kDropped},     // ALT+PAGE DOWN
    {162, named(NamedKey::Insert), Modifier::Alt, kDropped},       // ALT+INSERT
    {163, named(NamedKey::Delete), Modifier::Alt, kDropped},       // ALT+DELETE
    {165, character(9), Modifier::Alt, kDropped},                  // ALT+TAB
};

// The row of each scan code in the table, counted from 1; 0 where no special
// key has the code. Indices rather than pointers: the table needs no
// relocation when the program is loaded.
static_assert(std::size(kSpecialKeys) < 256);
constexpr std::array<std::uint8_t, 256> kRowOfScan = [] {
  std::array<std::uint8_t, 256> rows{};
  for (std::size_t row = 0; row < std::size(kSpecialKeys); ++row) {
    rows[kSpecialKeys[row].scan] = static_cast<std::uint8_t>(row + 1);
  }
  return rows;
}();

}  // namespace

Modifier winningModifier(Modifiers modifiers) {
  if (modifiers.alt) return Modifier::Alt;
  if (modifiers.ctrl) return Modifier::Ctrl;
  if (modifiers.shift) return Modifier::Shift;
  return Modifier::None;
}

std::span<const SpecialKey> specialKeys() { return kSpecialKeys; }

const SpecialKey* specialKeyOfScan(std::uint8_t scan) {
  const std::uint8_t row = kRowOfScan[scan];
  return row == 0 ? nullptr : &kSpecialKeys[row - 1];
}

bool isListedScanCode(std::uint8_t scan) {
  const SpecialKey* key = specialKeyOfScan(scan);
  return key != nullptr && key->listed;
}

namespace {

std::optional<std::uint8_t> scanOf(KeyCap cap, Modifier modifier) {
  for (const SpecialKey& key : kSpecialKeys) {
    if (key.key.named == cap.named && key.key.character == cap.character &&
        key.modifier == modifier) {
      return key.scan;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> scanOfNamedKey(NamedKey key, Modifiers modifiers) {
  if (key == NamedKey::None) return std::nullopt;
  const Modifier modifier = winningModifier(modifiers);
  if (const auto scan = scanOf(named(key), modifier)) return scan;
  if (modifier == Modifier::Shift) return scanOf(named(key), Modifier::None);
  return std::nullopt;
}

std::optional<std::uint8_t> scanOfCharacterKey(char c, Modifiers modifiers) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c == 127) c = 8;  // BACKSPACE, as terminals send it
  return scanOf(character(c), winningModifier(modifiers));
}

}  // namespace quobex
