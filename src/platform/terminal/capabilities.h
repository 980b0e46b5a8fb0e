// What the terminal can do, as its terminfo entry says (the entry named by
// TERM): cursor addressing, background-colour erase, the number of colours,
// the cursor style's reset, the keypad-transmit strings and the key strings
// it sends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quobex {

struct TerminfoKey {
  std::string name;   // the terminfo capability, for instance "kich1" or "kLFT5"
  std::string bytes;  // what the terminal sends for it
};

struct TerminalCapabilities {
  bool cursorAddressing = false;       // cup
  bool backgroundColourErase = false;  // bce
  int colours = 0;                     // colors; 0 when the entry gives none
  bool trueColour = false;             // RGB: 24-bit colour
  std::string cursorStyleReset;        // Se: the terminal's own cursor style again
  // am and xenl: after the last column the cursor waits there, and the next
  // glyph goes to the start of the next row.
  bool wrapsAfterLastColumn = false;
  std::string keypadTransmitOn;   // smkx
  std::string keypadTransmitOff;  // rmkx
  std::vector<TerminfoKey> keys;  // every key string the entry lists
};

// Reads the entry of the terminal named `term` (TERM when null); nothing when
// there is no usable entry. `fd` is the terminal, for the library's own use.
std::optional<TerminalCapabilities> readTerminalCapabilities(const char* term, int fd);

}  // namespace quobex
