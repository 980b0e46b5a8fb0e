// An independent estimate of the fewest bytes that bring a terminal from one
// screen to another: the cells that change, written in the cheapest colour
// changes and cursor moves, erases only where they keep to the 80 x 25 area
// and keep their colour. It knows nothing of how the program draws; it looks
// at two screens as the terminal showed them.
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// A colour as the terminal was told it: -1 its default, 0-255 an indexed
// colour, 0x1000000 + RGB a 24-bit one.
struct ShownCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

struct ShownScreen {
  std::vector<ShownCell> cells;  // 80 x 25, row by row
  int cursorRow = 1;             // 1-based
  int cursorColumn = 1;
  bool cursorVisible = true;
  int cursorShape = 0;
  ShownCell pen;  // the colours the next glyph would be written in
  const ShownCell& at(int row, int column) const { return cells[(row - 1) * 80 + (column - 1)]; }
};

struct TerminalFacts {
  bool backgroundColourErase = true;
  int columns = 80;
  int rows = 25;
};

// `unknownBefore`: the terminal shows what was there before the program (the
// first frame), so the screen is cleared first.
std::size_t fewestBytes(const ShownScreen& before, const ShownScreen& after,
                        const TerminalFacts& facts, bool unknownBefore = false);

}  // namespace bench
