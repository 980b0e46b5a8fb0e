// The sixteen PC text colours as a terminal is asked for them: the 16 ANSI
// colours (whatever the terminal's palette makes of them), the nearest
// entries of the 256-colour palette, or the exact 24-bit values.
#pragma once

#include <string>

namespace quobex {

enum class ColourMode { Ansi16, Indexed256, TrueColour };

// The 256-colour palette entry nearest to PC colour 0 to 15, from the 6 x 6 x 6
// cube and the grey ramp (entries 16 to 255, which terminals do not remap).
int nearestIndexedColour(int pcColour);

// SGR parameters for PC colour 0 to 15 as the foreground, 0 to 7 as the
// background.
std::string foregroundParameters(int pcColour, ColourMode mode);
std::string backgroundParameters(int pcColour, ColourMode mode);

}  // namespace quobex
