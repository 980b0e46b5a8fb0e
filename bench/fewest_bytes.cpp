#include "bench/fewest_bytes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>

namespace bench {

namespace {

constexpr int kColumns = 80, kRows = 25, kCells = kColumns * kRows;
constexpr int kUnknown = -2;  // a pen field, or the cursor's row, not known

int rowOf(int cell) { return cell / kColumns + 1; }
int columnOf(int cell) { return cell % kColumns + 1; }

bool blank(const ShownCell& cell) { return cell.glyph == U' ' || cell.glyph == 0; }

// A blank's look is its background and its blink (some terminals show
// blink as a bright background).
bool looksAlike(const ShownCell& a, const ShownCell& b) {
  if (blank(a) && blank(b)) return a.background == b.background && a.blink == b.blink;
  return a.glyph == b.glyph && a.foreground == b.foreground && a.background == b.background &&
         a.blink == b.blink;
}

std::string utf8(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// ---- colours ---------------------------------------------------------------

struct Pen {
  int foreground = kUnknown;
  int background = kUnknown;
  int blink = kUnknown;
  bool known() const {
    return foreground != kUnknown && background != kUnknown && blink != kUnknown;
  }
  friend bool operator==(const Pen&, const Pen&) = default;
  friend auto operator<=>(const Pen&, const Pen&) = default;
};

Pen penOf(const ShownCell& cell) { return {cell.foreground, cell.background, cell.blink ? 1 : 0}; }

// The SGR parameter that selects a colour: "3N" or "9N" for the 16 ANSI
// colours ("4N" or "10N" behind), "38;5;N" for the others, "38;2;R;G;B" for
// 24 bits, "39" and "49" the defaults.
std::string colourParameter(int colour, bool foreground) {
  const std::string base = foreground ? "3" : "4";
  if (colour == -1) return base + "9";
  if (colour < 8) return base + std::to_string(colour);
  if (colour < 16) return (foreground ? "9" : "10") + std::to_string(colour - 8);
  if (colour < 256) return base + "8;5;" + std::to_string(colour);
  const int rgb = colour - 0x1000000;
  return base + "8;2;" + std::to_string(rgb >> 16) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
         std::to_string(rgb & 0xFF);
}

std::string joined(const std::vector<std::string>& parameters) {
  std::string text;
  for (const std::string& p : parameters) text += (text.empty() ? "" : ";") + p;
  return "\x1b[" + text + "m";
}

// The shortest SGR from one pen to another (fully known) one: the fields that
// differ, or a reset and the fields that are not the default.
std::string colourChange(const Pen& from, const Pen& to) {
  if (from == to) return {};
  std::vector<std::string> direct;
  if (from.background != to.background) direct.push_back(colourParameter(to.background, false));
  if (from.foreground != to.foreground) direct.push_back(colourParameter(to.foreground, true));
  if (from.blink != to.blink) direct.push_back(to.blink == 1 ? "5" : "25");
  std::vector<std::string> reset{"0"};
  if (to.background != -1) reset.push_back(colourParameter(to.background, false));
  if (to.foreground != -1) reset.push_back(colourParameter(to.foreground, true));
  if (to.blink == 1) reset.push_back("5");
  const std::string viaReset = reset.size() == 1 ? "\x1b[m" : joined(reset);
  const std::string straight = joined(direct);
  return straight.size() <= viaReset.size() ? straight : viaReset;
}

// ---- cursor moves ----------------------------------------------------------

struct Cursor {
  int row = kUnknown;
  int column = 1;        // 81 past the last column of a wider window
  bool pending = false;  // the last column written at the right edge: the next glyph wraps
  friend auto operator<=>(const Cursor&, const Cursor&) = default;
};

std::string counted(int n, char final) {
  return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

std::string repeated(std::string_view text, int n) {
  std::string result;
  for (int i = 0; i < n; ++i) result += text;
  return result;
}

const std::string& shortest(const std::vector<std::string>& options) {
  return *std::min_element(
      options.begin(), options.end(),
      [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

std::string absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  if (column == 1) return "\x1b[" + std::to_string(row) + "H";
  if (row == 1) return "\x1b[;" + std::to_string(column) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string toColumn(int column) {
  return column == 1 ? "\x1b[G" : "\x1b[" + std::to_string(column) + "G";
}

std::string toRow(int row) { return row == 1 ? "\x1b[d" : "\x1b[" + std::to_string(row) + "d"; }

// The column keeps; only the row changes.
std::string verticalMove(int from, int to) {
  const int down = to - from;
  if (down == 0) return {};
  std::vector<std::string> options{toRow(to)};
  if (down > 0) {
    options.push_back(counted(down, 'B'));
    if (down <= 8) options.push_back(repeated("\n", down));
  } else {
    options.push_back(counted(-down, 'A'));
    if (-down <= 4) options.push_back(repeated("\x1bM", -down));
  }
  return shortest(options);
}

// Within the row: relative steps, back space, the column itself. Not tabs:
// the tab stops are the user's, which a program cannot read back.
std::string horizontalMove(int from, int to, bool carriageReturnAllowed = true) {
  if (from == to) return {};
  std::vector<std::string> options{toColumn(to)};
  if (to > from) {
    options.push_back(counted(to - from, 'C'));
  } else {
    options.push_back(counted(from - to, 'D'));
    if (from - to <= 4) options.push_back(repeated("\b", from - to));
  }
  if (carriageReturnAllowed && from != 1) {
    options.push_back("\r" + horizontalMove(1, to, false));
  }
  return shortest(options);
}

// The shortest way from `from` to (row, column). From a pending wrap only an
// address, a carriage return or a column address (each ends the wrap) lead on.
std::string cheapestMove(const Cursor& from, int row, int column) {
  std::vector<std::string> options{absoluteMove(row, column)};
  if (from.row == kUnknown) return options.front();
  if (from.pending) {
    options.push_back("\r" + verticalMove(from.row, row) + horizontalMove(1, column));
    options.push_back(toColumn(column) + verticalMove(from.row, row));
    return shortest(options);
  }
  options.push_back(verticalMove(from.row, row) + horizontalMove(from.column, column));
  const int down = row - from.row;
  if (down != 0) {
    options.push_back(counted(std::abs(down), down > 0 ? 'E' : 'F') +
                      horizontalMove(1, column, false));
  }
  return shortest(options);
}

// ---- the search ------------------------------------------------------------

// What a cell shows before the step's bytes reach it: the screen as it was,
// or blanks of an erase (a colour), or nothing that can be relied on.
constexpr int kAsBefore = -100;
constexpr int kNothing = -101;
constexpr int kNoRowErase = -102;

struct State {
  Cursor cursor;
  int pen = 0;                 // index into the pens
  int screenBase = kAsBefore;  // kAsBefore, kNothing or the colour of an erase to the end
  int rowBase = kNoRowErase;   // the colour of an erase to the current row's end
  // The cells up to `bandEnd` (in the current row) blanked by an erase of a
  // number of cells in `bandBase`, glyphs to be written over them or not.
  int bandEnd = 0;
  int bandBase = kNoRowErase;
  friend auto operator<=>(const State&, const State&) = default;
};

struct Entry {
  std::size_t cost = std::numeric_limits<std::size_t>::max();
  int fromLayer = -1;
  State from;
  std::string bytes;  // from the state before to this one
};

class Search {
 public:
  Search(const ShownScreen& before, const ShownScreen& after, const TerminalFacts& facts,
         bool unknownBefore)
      : before_(before),
        after_(after),
        facts_(facts),
        unknownBefore_(unknownBefore),
        layers_(kCells + 1) {
    collectShownColours(unknownBefore);
    State start;
    start.cursor = unknownBefore ? Cursor{} : Cursor{before.cursorRow, before.cursorColumn, false};
    start.pen = 0;
    start.screenBase = unknownBefore ? kNothing : kAsBefore;
    offer(0, start, 0, -1, start, {});
  }

  std::string run() {
    for (int layer = 0; layer <= kCells; ++layer) settle(layer);
    std::size_t best = std::numeric_limits<std::size_t>::max();
    State bestState;
    std::string bestEnding;
    for (const auto& [state, entry] : layers_[kCells]) {
      const std::string ending = finalBytes(state);
      if (entry.cost + ending.size() < best) {
        best = entry.cost + ending.size();
        bestState = state;
        bestEnding = ending;
      }
    }
    std::string bytes = bestEnding;
    int layer = kCells;
    State state = bestState;
    while (layer >= 0) {
      const Entry& entry = layers_[layer].at(state);
      bytes.insert(0, entry.bytes);
      if (entry.fromLayer < 0) break;
      layer = entry.fromLayer;
      state = entry.from;
    }
    return bytes;
  }

 private:
  // The backgrounds shown, the first pen, and each cell's next glyph.
  void collectShownColours(bool unknownBefore) {
    std::set<int> backgrounds{-1};
    for (const ShownCell& cell : after_.cells) backgrounds.insert(cell.background);
    backgrounds_.assign(backgrounds.begin(), backgrounds.end());
    penIndex(unknownBefore ? Pen{} : penOf(before_.pen));
    nextGlyph_.assign(kCells + 1, kCells);
    for (int cell = kCells - 1; cell >= 0; --cell) {
      nextGlyph_[static_cast<std::size_t>(cell)] =
          blank(after_.cells[static_cast<std::size_t>(cell)])
              ? nextGlyph_[static_cast<std::size_t>(cell) + 1]
              : cell;
    }
  }

  // Whether the cell already shows what it must: the screen before, or the
  // blanks of an erase in force; nothing where the screen before is unknown.
  bool fine(const State& s, int cell, int layer) const {
    const bool sameRow = rowOf(cell) == rowOf(layer);
    const int colour = cell < s.bandEnd && sameRow           ? s.bandBase
                       : s.rowBase != kNoRowErase && sameRow ? s.rowBase
                                                             : s.screenBase;
    if (colour == kNothing) return false;
    if (colour == kAsBefore) return looksAlike(before_.cells[cell], after_.cells[cell]);
    return looksAlike(ShownCell{U' ', -1, colour, false}, after_.cells[cell]);
  }

  // The first cell from `from` on that needs bytes.
  int nextToChange(const State& s, int from, int layer) const {
    int cell = from;
    if (s.rowBase != kNoRowErase || s.bandEnd > from) {
      const int rowEnd = rowOf(layer) * kColumns;
      while (cell < rowEnd && fine(s, cell, layer)) ++cell;
      if (cell < rowEnd) return cell;
    }
    if (cell >= kCells) return kCells;
    return changesUnder(s.screenBase)[static_cast<std::size_t>(cell)];
  }

  // For a screen base, each cell's next cell (itself included) that needs bytes.
  const std::vector<int>& changesUnder(int screenBase) const {
    auto [entry, added] = changes_.try_emplace(screenBase);
    if (added) {
      State s;
      s.screenBase = screenBase;
      entry->second.assign(kCells + 1, kCells);
      for (int cell = kCells - 1; cell >= 0; --cell) {
        entry->second[static_cast<std::size_t>(cell)] =
            fine(s, cell, cell) ? entry->second[static_cast<std::size_t>(cell) + 1] : cell;
      }
    }
    return entry->second;
  }

  bool erasesAllowed(int colour, bool reachesOutside) const {
    if (colour == -1) return true;
    if (!facts_.backgroundColourErase) return false;
    return !reachesOutside;
  }

  bool exactWindow() const { return facts_.columns == kColumns && facts_.rows == kRows; }

  void offer(int layer, const State& state, std::size_t cost, int fromLayer, const State& from,
             std::string bytes) {
    Entry& entry = layers_[layer][state];
    if (cost < entry.cost) entry = Entry{cost, fromLayer, from, std::move(bytes)};
  }

  // The state as it is carried past the cells up to `to`: an erase to the
  // row's end lasts to that row's end.
  static State carried(State s, int from, int to) {
    if (s.rowBase != kNoRowErase && (to >= kCells || rowOf(to) != rowOf(from))) {
      s.rowBase = kNoRowErase;
    }
    if (s.bandEnd != 0 && to >= s.bandEnd) {
      s.bandEnd = 0;
      s.bandBase = kNoRowErase;
    }
    return s;
  }

  // Where a move may land: the next cell that needs bytes, the start of its
  // row, the start of the blanks of its colour that end there, or where the
  // cursor is (no move at all) when that lies on the way.
  std::vector<int> targets(const State& s, int layer, int from) const {
    const int next = nextToChange(s, from, layer);
    std::vector<int> cells{next};
    const Cursor& c = s.cursor;
    if (c.row != kUnknown && !c.pending && c.row <= kRows && c.column <= kColumns) {
      const int here = (c.row - 1) * kColumns + c.column - 1;
      if (here >= from && here < next) cells.push_back(here);
    }
    if (next < kCells) {
      const int rowStart = (rowOf(next) - 1) * kColumns;
      if (rowStart >= from) cells.push_back(rowStart);
      const ShownCell& target = after_.cells[next];
      if (blank(target)) {
        int start = next;
        while (start > std::max(from, rowStart) && blank(after_.cells[start - 1]) &&
               after_.cells[start - 1].background == target.background) {
          --start;
        }
        cells.push_back(start);
      }
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
  }

  bool at(const State& s, int cell) const {
    return !s.cursor.pending && s.cursor.row == rowOf(cell) && s.cursor.column == columnOf(cell);
  }

  // From `origin` (of this layer), by `prefix`, in state `s`: on past the
  // cells from `scanFrom` that need nothing, to each place a move may land.
  void moveOn(int layer, const State& origin, const State& s, std::size_t cost, int scanFrom,
              const Cursor& cursor, const std::string& prefix) {
    State moved = s;
    moved.cursor = cursor;
    for (const int target : targets(s, layer, scanFrom)) {
      if (target <= layer) continue;  // onto this cell: a move within the layer
      State landed = carried(moved, layer, target);
      std::string bytes = prefix;
      if (target < kCells) {
        if (!at(moved, target)) bytes += cheapestMove(cursor, rowOf(target), columnOf(target));
        landed.cursor = Cursor{rowOf(target), columnOf(target), false};
      }
      offer(target, landed, cost + bytes.size(), layer, origin, bytes);
    }
  }

  // The states of one layer settled (the moves, erases and pen changes that
  // stay on the cell), then their ways to later cells offered.
  void settle(int layer) {
    using Item = std::tuple<std::size_t, State>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (const auto& [state, entry] : layers_[layer]) queue.push({entry.cost, state});
    std::set<State> done;
    while (!queue.empty()) {
      const auto [cost, s] = queue.top();
      queue.pop();
      if (done.count(s) != 0 || layers_[layer][s].cost != cost) continue;
      done.insert(s);
      const auto stay = [&](const State& next, const std::string& bytes) {
        const std::size_t total = cost + bytes.size();
        if (total < layers_[layer][next].cost) {
          offer(layer, next, total, layer, s, bytes);
          queue.push({total, next});
        }
      };
      if (layer == kCells) continue;
      // Onto the cell from wherever the cursor is.
      if (!at(s, layer)) {
        State there = s;
        there.cursor = Cursor{rowOf(layer), columnOf(layer), false};
        stay(there, move(s.cursor, rowOf(layer), columnOf(layer)));
      }
      // The erases of the whole screen (at the start), to the screen's end and
      // to the row's end, in each background they may keep.
      const bool nothingErased = s.screenBase == kNothing || s.screenBase == kAsBefore;
      for (const int background : backgrounds_) {
        const bool wholeScreen = erasesAllowed(background, !exactWindow());
        const bool rowEnd = erasesAllowed(background, facts_.columns != kColumns);
        if (!wholeScreen && !rowEnd) continue;
        // Erased cells are steady blanks in every terminal only when the pen
        // does not blink.
        for (const int p : pensFor(s, layer, background, false)) {
          State next = s;
          next.pen = p;
          const std::string& colours = change(s.pen, p);
          if (layer == 0 && nothingErased && wholeScreen) {
            State cleared = next;
            cleared.screenBase = background;
            cleared.rowBase = kNoRowErase;
            stay(cleared, colours + "\x1b[2J");
          }
          if (!at(s, layer)) continue;
          if (wholeScreen) {
            State cleared = next;
            cleared.screenBase = background;
            cleared.rowBase = kNoRowErase;
            if (cleared != s) stay(cleared, colours + "\x1b[J");
          }
          if (rowEnd && s.rowBase != background) {
            State cleared = next;
            cleared.rowBase = background;
            stay(cleared, colours + "\x1b[K");
          }
        }
      }
    }
    for (const State& s : done) leave(layer, s, layers_[layer][s].cost);
  }

  void leave(int layer, const State& s, std::size_t cost) {
    if (layer == kCells) return;
    const ShownCell& cell = after_.cells[static_cast<std::size_t>(layer)];
    const int row = rowOf(layer), column = columnOf(layer);
    const bool writesHere =
        at(s, layer) || (s.cursor.pending && column == 1 && s.cursor.row == row - 1);
    if (fine(s, layer, layer)) moveOn(layer, s, s, cost, layer, s.cursor, {});
    if (!writesHere) return;
    const std::vector<int> pens = blank(cell) ? pensFor(s, layer, cell.background, cell.blink)
                                              : std::vector<int>{penIndex(penOf(cell))};
    for (const int p : pens) {
      const std::string& colours = change(s.pen, p);
      // Written: the glyph, the cursor after it.
      State written = carried(s, layer, layer + 1);
      written.pen = p;
      if (column < kColumns) {
        written.cursor = Cursor{row, column + 1, false};
      } else if (facts_.columns == kColumns) {
        written.cursor = Cursor{row, kColumns, true};
      } else {
        written.cursor = Cursor{row, kColumns + 1, false};
      }
      const std::string glyph = colours + utf8(blank(cell) ? U' ' : cell.glyph);
      offer(layer + 1, written, cost + glyph.size(), layer, s, glyph);
      // Blanked with the erase of a number of cells, the cursor staying.
      if (!blank(cell) || cell.blink || !at(s, layer) || !erasesAllowed(cell.background, false)) {
        continue;
      }
      const auto steadyBlank = [&](int c) {
        const ShownCell& shown = after_.cells[static_cast<std::size_t>(c)];
        return blank(shown) && !shown.blink && shown.background == cell.background;
      };
      int run = 0, lastNeeded = 0;
      while (column + run <= kColumns && steadyBlank(layer + run)) {
        if (!fine(s, layer + run, layer)) lastNeeded = run + 1;
        ++run;
      }
      State erased = s;
      erased.pen = p;
      // Only the cells that need it, or the whole run of the colour.
      std::vector<int> counts{lastNeeded};
      if (run != lastNeeded) counts.push_back(run);
      for (const int count : counts) {
        if (count > 0) {
          moveOn(layer, s, erased, cost, layer + count, s.cursor, colours + counted(count, 'X'));
        }
      }
      // Or a band in its colour to the end of a later stretch of blanks that
      // need it, glyphs between them written over it afterwards.
      if (s.bandEnd > layer) continue;
      State band = s;
      band.pen = p;
      band.bandBase = cell.background;
      const int rowEnd = row * kColumns;
      for (int end = layer + run + 1; end <= rowEnd; ++end) {
        const auto needed = [&](int c) { return steadyBlank(c) && !fine(s, c, layer); };
        if (!needed(end - 1) || (end < rowEnd && needed(end))) continue;
        band.bandEnd = end;
        moveOn(layer, s, band, cost, layer + 1, s.cursor, colours + counted(end - layer, 'X'));
      }
    }
  }

  // The pen, the cursor's place, visibility and shape as the screen after has them.
  std::string finalBytes(const State& s) const {
    std::string bytes;
    if (after_.cursorVisible) {
      const bool there = s.cursor.row == after_.cursorRow && s.cursor.column == after_.cursorColumn;
      if (!there) bytes += move(s.cursor, after_.cursorRow, after_.cursorColumn);
    }
    bytes += colourChange(pens_[static_cast<std::size_t>(s.pen)], penOf(after_.pen));
    // Before the first frame the cursor's visibility is not known either.
    if (after_.cursorVisible != before_.cursorVisible || unknownBefore_) {
      bytes += after_.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    }
    if (after_.cursorShape != before_.cursorShape && after_.cursorShape > 0) {
      bytes += "\x1b[" + std::to_string(2 * after_.cursorShape - 1) + " q";
    }
    return bytes;
  }

  const std::string& change(int from, int to) const {
    auto [entry, added] = changesOfPen_.try_emplace({from, to});
    if (added)
      entry->second =
          colourChange(pens_[static_cast<std::size_t>(from)], pens_[static_cast<std::size_t>(to)]);
    return entry->second;
  }

  const std::string& move(const Cursor& from, int row, int column) const {
    auto [entry, added] = moves_.try_emplace({from, row * 256 + column});
    if (added) entry->second = cheapestMove(from, row, column);
    return entry->second;
  }

  int penIndex(const Pen& pen) {
    auto [entry, added] = penIndices_.try_emplace(pen, static_cast<int>(pens_.size()));
    if (added) pens_.push_back(pen);
    return entry->second;
  }

  // The pens worth taking for a blank or an erase in a background, blinking
  // or not: the foreground kept, that of the next glyph to be written, or the
  // default. Any other would cost a parameter now and one again later.
  std::vector<int> pensFor(const State& s, int cell, int background, bool blink) {
    std::vector<int> candidates;
    const int blinking = blink ? 1 : 0;
    const Pen& now = pens_[static_cast<std::size_t>(s.pen)];
    if (now.known()) candidates.push_back(penIndex({now.foreground, background, blinking}));
    const int glyph = nextGlyph_[static_cast<std::size_t>(cell)];
    if (glyph < kCells) {
      const Pen next = penOf(after_.cells[static_cast<std::size_t>(glyph)]);
      candidates.push_back(penIndex({next.foreground, background, blinking}));
    }
    candidates.push_back(penIndex({-1, background, blinking}));
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
  }

  const ShownScreen& before_;
  const ShownScreen& after_;
  TerminalFacts facts_;
  bool unknownBefore_;
  std::vector<Pen> pens_;
  std::map<Pen, int> penIndices_;
  std::vector<int> backgrounds_;
  std::vector<int> nextGlyph_;  // each cell's next glyph of the screen after (itself included)
  mutable std::map<int, std::vector<int>> changes_;
  mutable std::map<std::pair<int, int>, std::string> changesOfPen_;
  mutable std::map<std::pair<Cursor, int>, std::string> moves_;
  std::vector<std::map<State, Entry>> layers_;
};

}  // namespace

std::string cheapestBytes(const ShownScreen& before, const ShownScreen& after,
                          const TerminalFacts& facts, bool unknownBefore) {
  return Search(before, after, facts, unknownBefore).run();
}

std::size_t modeBytes(std::string_view output, bool atTheEnd, std::string_view plan) {
  static constexpr std::array<std::string_view, 7> kModes{
      "\x1b[?u",         "\x1b[c",        "\x1b[>1u",     "\x1b[<u",
      "\x1bP$q q\x1b\\", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"};
  std::size_t bytes = 0;
  for (const std::string_view mode : kModes) {
    if (output.find(mode) != std::string_view::npos) bytes += mode.size();
  }
  // The cursor's style set or given back: the emulator shows no difference
  // between some styles, so it counts as a mode, once.
  for (const char style : std::string_view("0123456")) {
    const std::string sequence = std::string("\x1b[") + style + " q";
    if (output.find(sequence) != std::string_view::npos) {
      bytes += sequence.size();
      break;
    }
  }
  constexpr std::string_view kCursorShown = "\x1b[?25h";
  if (atTheEnd && output.find(kCursorShown) != std::string_view::npos &&
      plan.find(kCursorShown) == std::string_view::npos) {
    bytes += kCursorShown.size();
  }
  return bytes;
}

}  // namespace bench
