#include "bench/fewest_bytes.h"

#include <algorithm>
#include <string>

namespace bench {

namespace {

constexpr int kColumns = 80, kRows = 25;

std::size_t digits(int n) { return std::to_string(n).size(); }

std::size_t utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool blank(const ShownCell& cell) { return cell.glyph == U' ' || cell.glyph == 0; }

bool looksAlike(const ShownCell& a, const ShownCell& b) {
  if (blank(a) && blank(b)) return a.background == b.background && a.blink == b.blink;
  return a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background &&
         a.blink == b.blink;
}

// The SGR parameter that selects a colour: "3N" or "9N" for the 16 ANSI
// colours, "38;5;N" for the others, "38;2;R;G;B" for 24 bits, "39" default.
std::size_t colourParameter(int colour) {
  if (colour < 16) return 2;
  if (colour < 256) return 5 + digits(colour);
  const int rgb = colour - 0x1000000;
  return 5 + digits(rgb >> 16) + digits((rgb >> 8) & 0xFF) + digits(rgb & 0xFF) + 2;
}

struct Pen {
  int foreground = -2, background = -2;  // -2 unknown
  int blink = -1;
};

// CSI, the parameters that change, "m"; for a blank only the background,
// and with it the colours of the next glyph to be written when that glyph
// has the same background (one change instead of two).
std::size_t penChange(Pen& pen, const ShownCell& cell, const ShownCell* nextGlyph = nullptr) {
  if (blank(cell) && (pen.background != cell.background || pen.blink != cell.blink) &&
      nextGlyph != nullptr && nextGlyph->background == cell.background &&
      nextGlyph->blink == cell.blink) {
    return penChange(pen, *nextGlyph);
  }
  std::size_t length = 0, parameters = 0;
  const auto add = [&](std::size_t size) {
    length += size;
    ++parameters;
  };
  if (pen.background != cell.background) add(colourParameter(cell.background));
  if (pen.blink != static_cast<int>(cell.blink)) add(cell.blink ? 1 : 2);
  pen.blink = cell.blink;
  if (!blank(cell)) {
    if (pen.foreground != cell.foreground) add(colourParameter(cell.foreground));
    pen.foreground = cell.foreground;
  }
  pen.background = cell.background;
  return parameters == 0 ? 0 : 3 + length + (parameters - 1);
}

struct Cursor {
  int row = 0, column = 0;  // 0 unknown
  bool pendingWrap = false;
};

std::size_t absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return 3;
  return 3 + digits(row) + (column > 1 ? 1 + digits(column) : 0);
}

std::size_t relative(int count) { return count == 0 ? 0 : count == 1 ? 3 : 3 + digits(count); }

// The cheapest of an address, relative steps (line feed, reverse index, BS,
// CR) and writing the cells in between again when the pen shows them alike.
std::size_t moveCost(const Cursor& from, int row, int column, std::size_t gapCost) {
  std::size_t best = absoluteMove(row, column);
  if (from.row == 0) return best;
  const int down = row - from.row;
  const std::size_t vertical = down > 0   ? std::min<std::size_t>(down, relative(down))
                               : down < 0 ? (down == -1 ? 2 : relative(-down))
                                          : 0;
  best = std::min(best, vertical + 1 + relative(column - 1));  // CR first
  if (!from.pendingWrap) {
    const int right = column - from.column;
    const std::size_t horizontal =
        right >= 0 ? std::min(relative(right), down == 0 ? gapCost : relative(right))
                   : std::min<std::size_t>(-right <= 3 ? -right : relative(-right),
                                           1 + relative(column - 1));
    best = std::min(best, vertical + horizontal);
  }
  return best;
}

}  // namespace

std::size_t fewestBytes(const ShownScreen& before, const ShownScreen& after,
                        const TerminalFacts& facts, bool unknownBefore) {
  const bool exactWidth = facts.columns == kColumns;
  const bool exactScreen = exactWidth && facts.rows == kRows;
  std::size_t bytes = 0;
  Pen pen;
  if (!unknownBefore) pen = Pen{before.pen.foreground, before.pen.background, before.pen.blink};
  Cursor cursor{before.cursorRow, before.cursorColumn, false};
  std::vector<bool> changed(kColumns * kRows);
  int changes = 0;
  for (int i = 0; i < kColumns * kRows; ++i) {
    changed[i] = !looksAlike(before.cells[i], after.cells[i]);
    changes += changed[i] ? 1 : 0;
  }
  // A whole screen of one colour: one erase where it cannot spill.
  const bool uniform = std::all_of(after.cells.begin(), after.cells.end(), [&](const ShownCell& c) {
    return blank(c) && !c.blink && c.background == after.cells[0].background;
  });
  if (uniform && exactScreen && facts.backgroundColourErase && changes > 0) {
    bytes += penChange(pen, after.cells[0]) + 4;
    std::fill(changed.begin(), changed.end(), false);
  } else if (unknownBefore) {
    // A clear in the background most blanks have where the erase keeps its
    // colour and cannot spill, else in the terminal's default colours.
    int common = -1;
    if (exactScreen && facts.backgroundColourErase) {
      std::vector<std::pair<int, int>> seen;  // background, count
      for (const ShownCell& cell : after.cells) {
        if (!blank(cell) || cell.blink) continue;
        auto it = std::find_if(seen.begin(), seen.end(),
                               [&](const auto& entry) { return entry.first == cell.background; });
        if (it == seen.end()) {
          seen.push_back({cell.background, 1});
        } else {
          ++it->second;
        }
      }
      if (!seen.empty()) {
        common = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
      }
    }
    ShownCell cleared;
    cleared.background = common;
    if (common == -1) {
      bytes += 3 + 4;  // SGR reset, erase
      pen = Pen{-1, -1, 0};
    } else {
      bytes += penChange(pen, cleared) + 4;
    }
    for (int i = 0; i < kColumns * kRows; ++i) changed[i] = !looksAlike(cleared, after.cells[i]);
  }
  // For each cell, the next changed glyph from there on (-1 none).
  std::vector<int> nextGlyph(kColumns * kRows, -1);
  for (int i = kColumns * kRows - 1, next = -1; i >= 0; --i) {
    if (changed[i] && !blank(after.cells[i])) next = i;
    nextGlyph[i] = next;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns;) {
      if (!changed[(row - 1) * kColumns + column - 1]) {
        ++column;
        continue;
      }
      const ShownCell& cell = after.at(row, column);
      // Unchanged cells between the cursor and here, written again.
      std::size_t gap = SIZE_MAX;
      if (cursor.row == row && !cursor.pendingWrap && cursor.column < column) {
        gap = 0;
        for (int c = cursor.column; c < column && gap != SIZE_MAX; ++c) {
          const ShownCell& g = after.at(row, c);
          const bool samePen = g.background == cell.background && g.blink == cell.blink &&
                               (blank(g) || g.foreground == cell.foreground);
          gap = samePen ? gap + utf8Length(g.glyph) : SIZE_MAX;
        }
      }
      const bool wraps = cursor.pendingWrap && row == cursor.row + 1 && column == 1;
      if (!wraps && !(cursor.row == row && cursor.column == column && !cursor.pendingWrap)) {
        bytes += moveCost(cursor, row, column, gap);
      }
      const int here = (row - 1) * kColumns + column - 1;
      bytes += penChange(pen, cell, nextGlyph[here] < 0 ? nullptr : &after.cells[nextGlyph[here]]);
      cursor = Cursor{row, column, false};
      if (blank(cell) && !cell.blink && facts.backgroundColourErase) {
        int run = 0;
        while (column + run <= kColumns && blank(after.at(row, column + run)) &&
               !after.at(row, column + run).blink &&
               after.at(row, column + run).background == cell.background) {
          ++run;
        }
        int changedRun = run;
        while (changedRun > 1 && !changed[(row - 1) * kColumns + column + changedRun - 2]) {
          --changedRun;
        }
        const bool toEnd = column + run - 1 == kColumns;
        const std::size_t erase = toEnd && exactWidth ? 3 : relative(changedRun);  // ECH
        if (erase < static_cast<std::size_t>(changedRun)) {
          bytes += erase;
          column += toEnd && exactWidth ? run : changedRun;
          continue;
        }
      }
      bytes += utf8Length(cell.glyph);
      if (column < kColumns) {
        cursor.column = column + 1;
      } else if (facts.columns > kColumns) {
        cursor.column = column + 1;
      } else {
        cursor.pendingWrap = true;
      }
      ++column;
    }
  }
  if (after.cursorVisible != before.cursorVisible) bytes += 6;
  if (after.cursorVisible) {
    if (after.cursorShape != before.cursorShape) bytes += 5;
    if (cursor.row != after.cursorRow || cursor.column != after.cursorColumn ||
        cursor.pendingWrap) {
      bytes += moveCost(cursor, after.cursorRow, after.cursorColumn, SIZE_MAX);
    }
  }
  return bytes;
}

}  // namespace bench
