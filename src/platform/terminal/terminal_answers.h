// What the terminal's answers to the start-up questions say, read from the
// string it sends: a DCS string (after ESC P) or an OSC string (after ESC ]),
// without its introducer and terminator.
//
//   DCS 1 $ r Ps SP q      the cursor style (DECRQSS for DECSCUSR)
//   DCS 1 + r name = value a terminfo capability it has (XTGETTCAP, hex)
//   DCS 0 + r [name]       one it lacks
//   OSC 4 ; n ; rgb:r/g/b  the colour of palette entry n
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quobex {

struct TerminalAnswer {
  enum class Kind { CursorStyle, Capability, PaletteColour };
  Kind kind = Kind::CursorStyle;
  int number = 0;                    // CursorStyle: the style; PaletteColour: the entry
  std::string name;                  // Capability: its name, decoded
  std::optional<std::string> value;  // Capability: its value, decoded; nothing: lacked
  unsigned rgb = 0;                  // PaletteColour: 0xRRGGBB
  friend bool operator==(const TerminalAnswer&, const TerminalAnswer&) = default;
};

// The answer the string holds; nothing when it is none the program asks for
// or is malformed. `introducer` is 'P' for DCS, ']' for OSC.
std::optional<TerminalAnswer> readTerminalAnswer(char introducer, std::string_view payload);

}  // namespace quobex
