// An independent floor for the bytes that bring a terminal from one screen to
// another: a cheapest-path search over the cells in screen order, whose own
// bytes can be replayed in an emulator to check them. It knows nothing of how
// the program draws; it looks at two screens as the terminal showed them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

// How the floor is found, in two lines.
inline constexpr std::string_view kFloorMethod =
    "fewest: a cheapest-path search over the cells in screen order (cursor, colours, erases in "
    "force): each cell written, skipped by the shortest move, or blanked by ED, EL or ECH (ECH also"
    " under glyphs written over it after)\n"
    "  where the erase keeps to 80 x 25 and its colour; its own bytes are replayed in the emulator"
    " after the step's history and must show the same screen; each mode the program sets counts "
    "once.";

// The cheapest bytes found that turn `before` into `after`: the cells, the
// pen, the cursor's place (when it is shown), visibility and shape.
// `unknownBefore`: the terminal shows what was there before the program (the
// first frame), so nothing of it can be kept.
std::string cheapestBytes(const ShownScreen& before, const ShownScreen& after,
                          const TerminalFacts& facts, bool unknownBefore = false);

inline std::size_t fewestBytes(const ShownScreen& before, const ShownScreen& after,
                               const TerminalFacts& facts, bool unknownBefore = false) {
  return cheapestBytes(before, after, facts, unknownBefore).size();
}

// The sequences in a step's output that ask or set the terminal's modes
// rather than paint, each counted once however often it was sent; at the
// end also the cursor shown again, unless `plan` already shows it.
std::size_t modeBytes(std::string_view output, bool atTheEnd, std::string_view plan);

}  // namespace bench
