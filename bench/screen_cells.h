// A screen of 80 x 25 cells as a terminal emulator showed it, written to a
// file for the ncurses reference program to draw: each cell a code point and
// its colours (-1 the terminal's default, 0-255 an indexed colour).
#pragma once

#include <cstdint>

namespace bench {

struct CellRecord {
  std::uint32_t glyph;
  std::int32_t foreground;
  std::int32_t background;
};

inline constexpr int kCellColumns = 80;
inline constexpr int kCellRows = 25;

}  // namespace bench
