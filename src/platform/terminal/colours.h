// The sixteen PC text colours as a terminal is asked for them: the exact
// 24-bit values, the nearest entries of the 256-colour palette, or stand-ins
// among the 16 ANSI colours (whatever the terminal's palette makes of them).
//
// The mode comes from what the environment and the terminfo entry say; where
// they tell of fewer than 256 colours the terminal is asked (XTGETTCAP for
// "colors" and "RGB", OSC 4 for palette entry 255) and its answers may prove
// more.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_answers.h"

namespace quobex {

// In order: each mode does all that the one before does.
enum class ColourMode { Ansi16, Indexed256, TrueColour };

struct ColourFacts {
  std::string_view colourTerm;  // COLORTERM
  bool rgbFlag = false;         // the entry's RGB flag: 24-bit colour
  int entryColours = 0;         // the entry's colors
};

// The mode the facts allow before the terminal is asked.
ColourMode colourModeFor(const ColourFacts& facts);

// The questions that may prove more colours than the entry tells: only worth
// sending for Ansi16. The device attributes query sent after them marks the
// end of the answers.
inline constexpr std::string_view kColourQueries =
    "\x1bP+q636f6c6f7273\x1b\\"  // XTGETTCAP colors
    "\x1bP+q524742\x1b\\"        // XTGETTCAP RGB
    "\x1b]4;255;?\a";            // OSC 4: the colour of palette entry 255

// The mode an answer proves: 256 colours or more ("colors"), 24-bit colour
// ("RGB"), a palette with an entry 255; nothing for any other answer.
std::optional<ColourMode> colourModeProvedBy(const TerminalAnswer& answer);

// The 256-colour palette entry nearest to PC colour 0 to 15, from the 6 x 6 x 6
// cube and the grey ramp (entries 16 to 255, which terminals do not remap).
int nearestIndexedColour(int pcColour);

// SGR parameters for PC colour 0 to 15 as the foreground, 0 to 7 as the
// background. Among the 16 ANSI colours a brown background is red: ANSI
// yellow, brown only in the PC's own palette, is a bright yellow in most
// (#cdcd00 in xterm's), on which bright white reads at 1.7:1; bright white on
// ANSI red reads at 5:1 or better on the palettes of xterm, urxvt, kitty,
// Konsole, GNOME, Tango and the Linux console.
// Each appended to `out`.
void appendForegroundParameters(std::string& out, int pcColour, ColourMode mode);
void appendBackgroundParameters(std::string& out, int pcColour, ColourMode mode);

}  // namespace quobex
