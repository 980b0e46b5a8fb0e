#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>

#include "platform/terminal/decimal.h"

namespace quobex {

namespace {

constexpr int kCells = kScreenColumns * kScreenRows;
// A run of blanks at least this long is erased rather than written.
constexpr int kEraseRunMinimum = 9;
// An erase to the end of the row costs three bytes.
constexpr int kEraseToRowEndMinimum = 4;
// A whole screen of one colour is cleared at once when this many cells change.
constexpr int kClearMinimum = 8;
// A frame up to this size goes out in one write that the terminal reads in
// one piece (a pseudo-terminal passes 2 KiB writes whole, a network link
// about 1.4 KiB in one segment): it cannot tear, and is sent without the
// synchronized-output marks, which would add 16 bytes, a fifth of a typical
// change such as the result rows. Above it they cost 6 % at most.
constexpr std::size_t kUnsynchronizedMaximum = 256;

[[gnu::always_inline]] inline bool blinks(int attribute) { return (attribute & 0x80) != 0; }
[[gnu::always_inline]] inline int background(int attribute) { return attribute & 0x70; }
// What a blank shows of its attribute: the background, and blink, which
// some terminals show as a bright background. The foreground shows nowhere.
[[gnu::always_inline]] inline int blankLook(int attribute) { return attribute & 0xF0; }

// A short piece of output the renderer weighs against another (a cursor
// move, cells written again) before it sends one: built without the heap.
// One that would not fit counts as longer than any that does.
class ShortBytes {
 public:
  ShortBytes() = default;
  explicit ShortBytes(std::string_view text) { *this += text; }
  ShortBytes(std::size_t count, char byte) {
    for (std::size_t i = 0; i < count; ++i) *this += byte;
  }
  std::size_t size() const { return overflowed_ ? kTooLong : size_; }
  bool empty() const { return size_ == 0 && !overflowed_; }
  std::string_view view() const { return {bytes_.data(), size_}; }
  ShortBytes& operator+=(std::string_view text) {
    if (text.size() > bytes_.size() - size_) {
      overflowed_ = true;
      return *this;
    }
    std::copy(text.begin(), text.end(), bytes_.begin() + size_);
    size_ += text.size();
    return *this;
  }
  ShortBytes& operator+=(char byte) { return *this += std::string_view(&byte, 1); }
  ShortBytes& operator+=(const ShortBytes& other) { return *this += other.view(); }

 private:
  static constexpr std::size_t kTooLong = ~std::size_t{0};
  std::array<char, 40> bytes_{};
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// CSI, the count (left out where it is 1), the final byte.
ShortBytes sequence(int count, char final) {
  ShortBytes out;
  out += "\x1b[";
  if (count != 1) out += Decimal(count).view();
  out += final;
  return out;
}

const ShortBytes& shorter(const ShortBytes& a, const ShortBytes& b) {
  return b.size() < a.size() ? b : a;
}

ShortBytes absoluteMove(int row, int column) {
  ShortBytes out;
  out += "\x1b[";
  if (row != 1 || column != 1) {
    out += Decimal(row).view();
    if (column != 1) {
      out += ';';
      out += Decimal(column).view();
    }
  }
  out += 'H';
  return out;
}

// Down by line feeds (the terminal's output processing is off, so a line
// feed keeps the column), up by reverse index; never past row 25, so neither
// scrolls.
ShortBytes verticalMove(int from, int to) {
  if (to > from) return shorter(ShortBytes(to - from, '\n'), sequence(to - from, 'B'));
  if (to < from) return from - to == 1 ? ShortBytes("\x1bM") : sequence(from - to, 'A');
  return {};
}

// The column itself (CHA, terminfo hpa): it also ends a pending wrap.
ShortBytes columnAddress(int column) {
  return column == 1 ? ShortBytes("\x1b[G") : sequence(column, 'G');
}

ShortBytes horizontalMove(int from, int to) {
  if (to == from) return {};
  if (to > from) return sequence(to - from, 'C');
  const int back = from - to;
  const ShortBytes best = back <= 3 ? ShortBytes(back, '\b') : sequence(back, 'D');
  ShortBytes viaReturn;
  viaReturn += '\r';
  if (to > 1) viaReturn += sequence(to - 1, 'C');
  return shorter(best, viaReturn);
}

[[gnu::always_inline]] inline bool isBlank(const Cell& cell) {
  return cell.character == ' ' || cell.character == 0;
}

[[gnu::always_inline]] inline bool looksAlike(const Cell& a, const Cell& b) {
  if (isBlank(a) && isBlank(b)) return blankLook(a.attribute) == blankLook(b.attribute);
  return a == b;
}

// Whether a shown cell looks the same written again in the pen `pen`.
[[gnu::always_inline]] inline bool showsInPen(const Cell& cell, int pen) {
  return isBlank(cell) ? blankLook(cell.attribute) == blankLook(pen) : cell.attribute == pen;
}

// A blank an erase can make: erased cells take the pen's background, and
// blink or not as the terminal chooses, so only steady blanks are erased.
[[gnu::always_inline]] inline bool erasable(const Cell& cell) {
  return isBlank(cell) && !blinks(cell.attribute);
}

// The attribute most steady blank cells of the first `cells` have: the
// colour to clear the screen in.
int commonBlankAttribute(const ScreenImage& image, int cells) {
  std::array<int, 256> counts{};
  for (int i = 0; i < cells; ++i) {
    if (erasable(image.cells[i])) ++counts[image.cells[i].attribute];
  }
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The attribute of the first `cells` when they are steady blanks in one
// background, or -1.
int uniformBlankAttribute(const ScreenImage& image, int cells) {
  const int first = image.cells[0].attribute;
  for (int i = 0; i < cells; ++i) {
    const Cell& cell = image.cells[i];
    if (!erasable(cell) || background(cell.attribute) != background(first)) return -1;
  }
  return first;
}

// The rows of the image a terminal shows: all 25, or as many as it has.
int shownRowsOf(const RenderOptions& options) {
  return options.rows > 0 && options.rows < kScreenRows ? options.rows : kScreenRows;
}

class FrameWriter {
 public:
  // The frame's bytes are appended to `out`.
  FrameWriter(TerminalView& view, const ScreenImage& image, const RenderOptions& options,
              std::string& out)
      : view_(view),
        image_(image),
        options_(options),
        shownRows_(shownRowsOf(options)),
        shownCells_(shownRows_ * kScreenColumns),
        stale_(view.scratch.stale),
        nextGlyph_(view.scratch.nextGlyph),
        uniformTail_(view.scratch.uniformTail),
        out_(out) {
    stale_.fill(!view.contentKnown);
    if (view.unknownRow > 0) {
      std::fill_n(stale_.begin() + index(view.unknownRow, 1), kScreenColumns, true);
    }
    view.unknownRow = 0;
  }

  void render() {
    if (!view_.contentKnown) {
      clearUnknownScreen();
    } else {
      clearIfWholeScreenBlank();
    }
    findNextGlyphs();
    findUniformTails();
    hideCursorIfWanted();
    for (int row = 1; row <= shownRows_; ++row) renderRow(row);
    placeCursor();
  }

 private:
  int index(int row, int column) const { return (row - 1) * kScreenColumns + (column - 1); }
  [[gnu::always_inline]] bool differs(int i) const {
    return stale_[i] || !looksAlike(view_.image.cells[i], image_.cells[i]);
  }
  bool exactWidth() const { return options_.columns == kScreenColumns; }
  // The terminal ends where the shown rows end: erases cannot spill.
  bool exactScreen() const { return exactWidth() && options_.rows == shownRows_; }
  // The cursor is shown where the program shows it and the terminal has its row.
  bool cursorShown() const { return image_.cursor.visible && image_.cursor.row <= shownRows_; }
  bool clearsInColour() const { return options_.backgroundColourErase && exactScreen(); }

  // A terminal of the image's size that erases in colour is cleared in the
  // colour most blanks have; any other in its default colours, and then
  // every cell is drawn. One of the image's size that does not erase in
  // colour needs no clearing: every cell it has is drawn.
  void clearUnknownScreen() {
    view_.contentKnown = true;
    if (!clearsInColour()) {
      if (exactScreen()) return;
      out_ += "\x1b[m\x1b[2J";
      view_.pen = -1;
      return;
    }
    clearInColour(commonBlankAttribute(image_, shownCells_));
  }

  // Where the cursor is known, from the top left to the end of the screen
  // (exactly 80 x 25 here): the move there and ED 0 cost no more than ED 2
  // and the move back to the top left, where a cleared screen's cursor
  // stands.
  void clearInColour(int attribute) {
    setBlankPen(attribute, -1);
    if (view_.row != 0) {
      moveTo(1, 1, false);
      out_ += "\x1b[J";
    } else {
      out_ += "\x1b[2J";
    }
    for (Cell& cell : view_.image.cells) cell = Cell{' ', static_cast<std::uint8_t>(view_.pen)};
    stale_.fill(false);
  }

  // The end of the program, a screen of one colour: one erase where the
  // erase may cover the whole terminal.
  void clearIfWholeScreenBlank() {
    if (!clearsInColour()) return;
    const int attribute = uniformBlankAttribute(image_, shownCells_);
    if (attribute < 0) return;
    int changed = 0;
    for (int i = 0; i < shownCells_; ++i) changed += differs(i) ? 1 : 0;
    if (changed >= kClearMinimum) clearInColour(attribute);
  }

  // For each cell, the attribute of the first changed glyph from there on
  // (-1 none): the pen a blank is written in may as well suit it.
  void findNextGlyphs() {
    int next = -1;
    lastChange_ = -1;
    for (int i = shownCells_ - 1; i >= 0; --i) {
      if (differs(i) && lastChange_ < 0) lastChange_ = i;
      if (differs(i) && !isBlank(image_.cells[i])) next = image_.cells[i].attribute;
      nextGlyph_[i] = static_cast<std::int16_t>(next);
    }
  }

  // For each cell, the look of the blanks from there to the end of the
  // screen when they are all steady blanks of one look (-1 otherwise): there
  // the rest of the screen may be erased at once.
  void findUniformTails() {
    int look = -1;
    for (int i = shownCells_ - 1; i >= 0; --i) {
      const Cell& cell = image_.cells[i];
      const bool continues =
          erasable(cell) && (i == shownCells_ - 1 || look == blankLook(cell.attribute));
      look = continues ? blankLook(cell.attribute) : -1;
      uniformTail_[i] = static_cast<std::int16_t>(look);
      if (look < 0) {
        for (int j = i - 1; j >= 0; --j) uniformTail_[j] = -1;
        break;
      }
    }
  }

  void hideCursorIfWanted() {
    if (!cursorShown() && view_.cursorVisible != 0) {
      out_ += "\x1b[?25l";
      view_.cursorVisible = 0;
    }
  }

  void renderRow(int row) { renderCells(row, 1, kScreenColumns, true); }

  // Brings the changed cells of columns `first` to `last` up to date; returns
  // the column after the last one covered. `trySpans`: where a run of
  // blanks holds changed glyphs of its background, erasing the whole run
  // first and writing the glyphs over it is tried too.
  int renderCells(int row, int first, int last, bool trySpans) {
    int column = first;
    while (column <= last) {
      if (!differs(index(row, column))) {
        ++column;
        continue;
      }
      const Span span = trySpans ? spanAt(row, column) : Span{};
      column = span.last > 0 ? renderSpan(row, column, span) : column + renderChange(row, column);
    }
    return column;
  }

  // Cells from a changed steady blank on that an erase in its look and the
  // glyphs written over it can bring up to date: blanks of that look and
  // changed glyphs on its background, up to the last changed one. None
  // (last 0) without a glyph among them: a run of blanks alone is erased as
  // it is.
  struct Span {
    int last = 0;
    bool toRowEnd = false;  // every cell to column 80 belongs to it
  };
  Span spanAt(int row, int column) const {
    const Cell& first = image_.cells[index(row, column)];
    if (!options_.backgroundColourErase || !erasable(first)) return {};
    const int look = blankLook(first.attribute);
    Span span;
    bool glyph = false;
    int c = column;
    for (; c <= kScreenColumns; ++c) {
      const int i = index(row, c);
      const Cell& cell = image_.cells[i];
      const bool blank = erasable(cell) && blankLook(cell.attribute) == look;
      const bool writtenOver =
          !isBlank(cell) && background(cell.attribute) == background(look) && differs(i);
      if (!blank && !writtenOver) break;
      glyph = glyph || writtenOver;
      if (differs(i)) span.last = c;
    }
    if (!glyph) return {};
    span.toRowEnd = c > kScreenColumns && exactWidth();
    return span;
  }

  // What the renderer knows of one row and the cursor, to try two ways.
  struct RowState {
    std::size_t bytes = 0;
    int pen = -1, row = 0, column = 0;
    bool wrapPending = false;
    std::array<Cell, kScreenColumns> cells{};
    std::array<bool, kScreenColumns> stale{};
  };
  RowState saveRow(int row) const {
    RowState state{out_.size(), view_.pen, view_.row, view_.column, view_.wrapPending, {}, {}};
    const int first = index(row, 1);
    std::copy_n(view_.image.cells.begin() + first, kScreenColumns, state.cells.begin());
    std::copy_n(stale_.begin() + first, kScreenColumns, state.stale.begin());
    return state;
  }
  void restoreRow(int row, const RowState& state) {
    view_.pen = state.pen;
    view_.row = state.row;
    view_.column = state.column;
    view_.wrapPending = state.wrapPending;
    const int first = index(row, 1);
    std::copy(state.cells.begin(), state.cells.end(), view_.image.cells.begin() + first);
    std::copy(state.stale.begin(), state.stale.end(), stale_.begin() + first);
  }

  // The span written cell by cell, and erased first then written: the
  // erase is kept only where it is shorter, so that text stays in one piece
  // where it costs the same.
  int renderSpan(int row, int column, const Span& span) {
    trying_ = true;
    const RowState before = saveRow(row);
    const int cellByCell = renderCells(row, column, span.last, false);
    const RowState afterCellByCell = saveRow(row);
    restoreRow(row, before);
    // The erase is tried after the bytes written cell by cell; the longer
    // of the two goes.
    const int attribute = image_.cells[index(row, column)].attribute;
    if (span.toRowEnd) {
      eraseToEnd(row, column, kScreenColumns - column + 1, attribute, "\x1b[K");
    } else {
      const int count = span.last - column + 1;
      erase(row, column, count, attribute, sequence(count, 'X').view());
    }
    const int erased = renderCells(row, column, span.last, false);
    trying_ = false;
    const std::size_t cellByCellSize = afterCellByCell.bytes - before.bytes;
    if (out_.size() - afterCellByCell.bytes < cellByCellSize) {
      out_.erase(before.bytes, cellByCellSize);
      return erased;
    }
    restoreRow(row, afterCellByCell);
    out_.resize(afterCellByCell.bytes);
    return cellByCell;
  }

  // Brings the cell and perhaps a run of blanks after it up to date; returns
  // how many cells it covered. Where the terminal erases in colour, a long
  // run of blanks is erased with a count, and through the end of the row
  // only where the row ends at column 80.
  int renderChange(int row, int column) {
    const Cell& cell = image_.cells[index(row, column)];
    if (erasable(cell) && options_.backgroundColourErase && erasesToScreenEnd(row, column)) {
      eraseToEnd(row, column, shownCells_ - index(row, column), cell.attribute, "\x1b[J");
      return kScreenColumns - column + 1;
    }
    if (erasable(cell) && options_.backgroundColourErase) {
      const int run = blankRun(row, column, cell.attribute);
      int changedRun = run;
      while (changedRun > 1 && !differs(index(row, column + changedRun - 1))) --changedRun;
      const bool toRowEnd = column + run - 1 == kScreenColumns;
      if (toRowEnd && exactWidth() && changedRun >= kEraseToRowEndMinimum) {
        eraseToEnd(row, column, run, cell.attribute, "\x1b[K");
        return run;
      }
      if (changedRun >= kEraseRunMinimum) {
        erase(row, column, changedRun, cell.attribute, sequence(changedRun, 'X').view());
        return changedRun;
      }
    }
    if (isBlank(cell)) {
      moveTo(row, column, true);
      setBlankPen(cell.attribute, nextGlyph_[index(row, column)]);
    } else {
      if (gapIsCheaperInPen(row, column, cell.attribute)) setPen(cell.attribute);
      moveTo(row, column, true);
      setPen(cell.attribute);
    }
    writeGlyph(row, column);
    return 1;
  }

  // Whether the rest of the screen from this cell is blanks of its look and
  // holds changes below this row, on a terminal whose screen ends there.
  bool erasesToScreenEnd(int row, int column) const {
    const int i = index(row, column);
    return !trying_ && exactScreen() && lastChange_ > index(row, kScreenColumns) &&
           uniformTail_[i] == blankLook(image_.cells[i].attribute);
  }

  // An erase to the row's or the screen's end may start left of its first
  // cell, over cells that already show the blank it makes, where the move
  // there is shorter (a carriage return instead of a step back).
  void eraseToEnd(int row, int column, int count, int attribute, std::string_view bytes) {
    int start = column;
    while (start > 1 && showsErasedBlank(index(row, start - 1), attribute)) --start;
    if (start < column && moveBytes(row, start).size() < moveBytes(row, column).size()) {
      count += column - start;
      column = start;
    }
    erase(row, column, count, attribute, bytes);
  }

  bool showsErasedBlank(int i, int attribute) const {
    const Cell& wanted = image_.cells[i];
    return !stale_[i] && erasable(wanted) && blankLook(wanted.attribute) == blankLook(attribute) &&
           looksAlike(view_.image.cells[i], wanted);
  }

  void erase(int row, int column, int count, int attribute, std::string_view bytes) {
    moveTo(row, column, false);
    setBlankPen(attribute, nextGlyph_[index(row, column)]);
    out_ += bytes;
    for (int i = 0; i < count; ++i) {
      markShown(index(row, column + i), Cell{' ', static_cast<std::uint8_t>(view_.pen)});
    }
  }

  // Blanks that look like one of `attribute`, whatever their foreground.
  int blankRun(int row, int column, int attribute) const {
    int run = 0;
    while (column + run <= kScreenColumns) {
      const Cell& cell = image_.cells[index(row, column + run)];
      if (!isBlank(cell) || blankLook(cell.attribute) != blankLook(attribute)) break;
      ++run;
    }
    return run;
  }

  void markShown(int i, const Cell& cell) {
    view_.image.cells[i] = cell;
    stale_[i] = false;
  }

  std::string_view glyph(std::uint8_t code) const { return options_.glyphs.bytes(code); }

  void writeGlyph(int row, int column) {
    const int i = index(row, column);
    const Cell& cell = image_.cells[i];
    out_ += glyph(cell.character);
    markShown(i, isBlank(cell) ? Cell{' ', static_cast<std::uint8_t>(view_.pen)} : cell);
    if (column < kScreenColumns) {
      view_.column = column + 1;
    } else if (options_.columns > kScreenColumns) {
      view_.column = column + 1;
    } else if (exactWidth() && options_.autoWrap) {
      view_.wrapPending = true;
    } else {
      view_.row = 0;  // where the cursor is now depends on the terminal
    }
  }

  // Writing the unchanged cells between the cursor and the target again in
  // the pen `pen`, when they are cheaper than a move.
  ShortBytes rewriteGap(int row, int from, int to, int pen, std::size_t limit) const {
    if (view_.wrapPending || from > kScreenColumns) return {};
    ShortBytes gap;
    for (int column = from; column < to; ++column) {
      const int i = index(row, column);
      if (stale_[i] || !showsInPen(view_.image.cells[i], pen)) return {};
      gap += glyph(view_.image.cells[i].character);
      if (gap.size() >= limit) return {};
    }
    return gap;
  }

  // Whether the cells up to the target, in the target's colours, are cheaper
  // to write again than the move: then the pen changes first.
  bool gapIsCheaperInPen(int row, int column, int attribute) const {
    if (view_.pen < 0 || view_.pen == attribute || view_.row != row || column <= view_.column) {
      return false;
    }
    const ShortBytes move = horizontalMove(view_.column, column);
    return !rewriteGap(row, view_.column, column, attribute, move.size()).empty();
  }

  // The shortest way to the cell. `forGlyph`: a glyph follows, so a pending
  // wrap may carry the cursor to the start of the next row.
  [[gnu::always_inline]] void moveTo(int row, int column, bool forGlyph) {
    if (view_.row == row && view_.column == column && row != 0 && !view_.wrapPending) return;
    moveFromElsewhere(row, column, forGlyph);
  }
  void moveFromElsewhere(int row, int column, bool forGlyph) {
    const bool known = view_.row != 0;
    if (known && view_.wrapPending && forGlyph && row == view_.row + 1 && column == 1) {
      view_.wrapPending = false;
      view_.row = row;
      view_.column = column;
      return;
    }
    out_ += moveBytes(row, column).view();
    view_.row = row;
    view_.column = column;
    view_.wrapPending = false;
  }

  // The shortest bytes from the cursor to the cell.
  ShortBytes moveBytes(int row, int column) const {
    const bool known = view_.row != 0;
    if (known && view_.row == row && view_.column == column && !view_.wrapPending) return {};
    ShortBytes best = absoluteMove(row, column);
    if (known) {
      if (options_.columnAddress && column != view_.column) {
        ShortBytes viaColumn = columnAddress(column);
        viaColumn += verticalMove(view_.row, row);
        best = shorter(best, viaColumn);
      }
      ShortBytes viaReturn("\r");
      viaReturn += verticalMove(view_.row, row);
      if (column > 1) viaReturn += sequence(column - 1, 'C');
      best = shorter(best, viaReturn);
      if (!view_.wrapPending) {
        ShortBytes direct = verticalMove(view_.row, row);
        direct += horizontalMove(view_.column, column);
        best = shorter(best, direct);
        if (row == view_.row && column > view_.column && view_.pen >= 0) {
          const ShortBytes gap = rewriteGap(row, view_.column, column, view_.pen, best.size());
          if (!gap.empty()) best = gap;
        }
      }
    }
    return best;
  }

  // A blank needs only its look: the pen keeps its foreground when the
  // background and blink are already right. Otherwise the pen becomes that
  // of the next glyph to be written when it looks the same on a blank, or
  // changes only its background and blink.
  [[gnu::always_inline]] void setBlankPen(int attribute, int nextGlyph) {
    if (view_.pen >= 0 && blankLook(view_.pen) == blankLook(attribute)) return;
    changeBlankPen(attribute, nextGlyph);
  }
  void changeBlankPen(int attribute, int nextGlyph) {
    if (nextGlyph >= 0 && blankLook(nextGlyph) == blankLook(attribute)) {
      setPen(nextGlyph);
    } else if (view_.pen >= 0) {
      setPen((view_.pen & 0x0F) | blankLook(attribute));
    } else {
      setPen(attribute);
    }
  }

  void setPen(int attribute) {
    if (view_.pen == attribute) return;
    const ColourMode mode = options_.colours;
    out_ += "\x1b[";
    if (view_.pen < 0) {
      out_ += blinks(attribute) ? "0;5;" : "0;";
      appendForegroundParameters(out_, attribute & 0x0F, mode);
      out_ += ';';
      appendBackgroundParameters(out_, (attribute >> 4) & 7, mode);
    } else {
      // The parameters that change, separated by semicolons.
      const std::size_t first = out_.size();
      const auto separate = [&] {
        if (out_.size() > first) out_ += ';';
      };
      if (blinks(attribute) != blinks(view_.pen)) out_ += blinks(attribute) ? "5" : "25";
      if ((attribute & 0x0F) != (view_.pen & 0x0F)) {
        separate();
        appendForegroundParameters(out_, attribute & 0x0F, mode);
      }
      if (background(attribute) != background(view_.pen)) {
        separate();
        appendBackgroundParameters(out_, (attribute >> 4) & 7, mode);
      }
    }
    out_ += 'm';
    view_.pen = attribute;
  }

  void placeCursor() {
    const DisplayCursor& cursor = image_.cursor;
    if (!cursorShown()) return;
    const int style = cursorStyleFor(cursor.startLine, cursor.stopLine);
    if (options_.cursorStyles && style != view_.cursorStyle) {
      out_ += "\x1b[";
      out_ += Decimal(style).view();
      out_ += " q";
      view_.cursorStyle = style;
    }
    moveTo(cursor.row, cursor.column, false);
    if (view_.cursorVisible != 1) {
      out_ += "\x1b[?25h";
      view_.cursorVisible = 1;
    }
  }

  TerminalView& view_;
  const ScreenImage& image_;
  const RenderOptions& options_;
  const int shownRows_;
  const int shownCells_;
  std::array<bool, kCells>& stale_;
  std::array<std::int16_t, kCells>& nextGlyph_;
  std::array<std::int16_t, kCells>& uniformTail_;
  int lastChange_ = -1;  // the last cell that differs at the start of the frame
  bool trying_ = false;  // a span is being tried two ways: no erase past its row
  std::string& out_;
};

}  // namespace

bool backgroundColourEraseUsable(std::string_view term, bool entryHasBce) {
  constexpr std::string_view kScreen = "screen";
  const bool screen =
      term.starts_with(kScreen) &&
      (term.size() == kScreen.size() || term[kScreen.size()] == '-' || term[kScreen.size()] == '.');
  return entryHasBce && !screen;
}

int cursorStyleFor(int startLine, int stopLine) {
  constexpr int kBlinkingBlock = 1, kBlinkingUnderline = 3, kBlinkingBar = 5;
  if (stopLine < startLine || startLine <= 2) return kBlinkingBlock;
  if (stopLine - startLine <= 1) return kBlinkingUnderline;
  return kBlinkingBar;
}

// What the terminal shows moved up (`by` 1) or down (-1) a row: a line feed
// on the last row shown or a reverse index on the first. Only where the
// terminal ends where the image and its rows shown end, so that nothing
// outside them moves; elsewhere nothing is sent.
std::string scrollShown(TerminalView& view, int by, const RenderOptions& options) {
  const int rows = shownRowsOf(options);
  if (by == 0 || !view.contentKnown || options.columns != kScreenColumns || options.rows != rows) {
    return {};
  }
  Cell* first = &view.image.at(1, 1);
  Cell* last = &view.image.at(rows, 1);
  std::string out;
  if (by > 0) {
    out += absoluteMove(rows, 1).view();
    out += '\n';
    std::copy(first + kScreenColumns, last + kScreenColumns, first);
    view.unknownRow = rows;
    view.row = rows;
  } else {
    out = "\x1b[H\x1bM";
    std::copy_backward(first, last, last + kScreenColumns);
    view.unknownRow = 1;
    view.row = 1;
  }
  view.column = 1;
  view.wrapPending = false;
  return out;
}

std::string renderFrame(TerminalView& view, const ScreenImage& image, const RenderOptions& options,
                        int scrollBy) {
  const bool wholeScreen = !view.contentKnown;
  std::string body = scrollShown(view, scrollBy, options);
  FrameWriter(view, image, options, body).render();
  view.image.cursor = image.cursor;
  view.image.border = image.border;
  if (!wholeScreen && body.size() <= kUnsynchronizedMaximum) return body;
  body.insert(0, kFrameBegin);
  body += kFrameEnd;
  return body;
}

}  // namespace quobex
