// What the terminal can do, as its terminfo entry says (the entry named by
// TERM): cursor addressing, background-colour erase, the number of colours,
// the cursor style's reset, the keypad-transmit strings and the key strings
// it sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
  bool columnAddress = false;  // hpa is CSI column G

  std::string keypadTransmitOn;   // smkx
  std::string keypadTransmitOff;  // rmkx
  std::vector<TerminfoKey> keys;  // every key string the entry lists
};

// Reads the compiled terminfo entry of the terminal named `term` (TERM when
// null); nothing when there is no entry, or one of a generic or hard-copy
// terminal.
std::optional<TerminalCapabilities> readTerminalCapabilities(const char* term);

// Where the entries are looked for: $TERMINFO, ~/.terminfo, each directory
// of $TERMINFO_DIRS (an empty one is the system's), then the system's own.
struct TerminfoPlaces {
  std::string_view terminfo;      // TERMINFO
  std::string_view home;          // HOME
  std::string_view terminfoDirs;  // TERMINFO_DIRS
};

// The files that may hold the entry `name`, in the order they are tried;
// none for a name that is empty or could lead outside a directory.
std::vector<std::string> terminfoPaths(std::string_view name, const TerminfoPlaces& places);

}  // namespace quobex
