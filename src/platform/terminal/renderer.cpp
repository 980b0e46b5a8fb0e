#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>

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

bool blinks(int attribute) { return (attribute & 0x80) != 0; }
int background(int attribute) { return attribute & 0x70; }

void append(std::string& out, std::string_view separator, const std::string& part) {
  if (!out.empty()) out += separator;
  out += part;
}

// CSI, the parameters, the final byte.
std::string control(std::string_view parameters, std::string_view final) {
  std::string out = "\x1b[";
  out += parameters;
  out += final;
  return out;
}

std::string sequence(int count, char final) {
  return control(count == 1 ? std::string() : std::to_string(count), std::string_view(&final, 1));
}

std::string shorter(std::string a, std::string b) { return b.size() < a.size() ? b : a; }

std::string absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  std::string parameters = std::to_string(row);
  if (column != 1) {
    parameters += ';';
    parameters += std::to_string(column);
  }
  return control(parameters, "H");
}

// Down by line feeds (the terminal's output processing is off, so a line
// feed keeps the column), up by reverse index; never past row 25, so neither
// scrolls.
std::string verticalMove(int from, int to) {
  if (to > from) return shorter(std::string(to - from, '\n'), sequence(to - from, 'B'));
  if (to < from) return from - to == 1 ? std::string("\x1bM") : sequence(from - to, 'A');
  return {};
}

std::string horizontalMove(int from, int to) {
  if (to == from) return {};
  if (to > from) return sequence(to - from, 'C');
  const int back = from - to;
  std::string best = back <= 3 ? std::string(back, '\b') : sequence(back, 'D');
  std::string viaReturn = "\r";
  if (to > 1) viaReturn += sequence(to - 1, 'C');
  return shorter(best, viaReturn);
}

bool isBlank(const Cell& cell) { return cell.character == ' ' || cell.character == 0; }

// A blank shows only its background.
bool looksAlike(const Cell& a, const Cell& b) {
  if (isBlank(a) && isBlank(b)) return background(a.attribute) == background(b.attribute);
  return a == b;
}

// Whether a shown cell looks the same written again in the pen `pen`.
bool showsInPen(const Cell& cell, int pen) {
  return isBlank(cell) ? background(cell.attribute) == background(pen) : cell.attribute == pen;
}

// The attribute most blank cells have: the colour to clear the screen in.
int commonBlankAttribute(const ScreenImage& image) {
  std::array<int, 256> counts{};
  for (const Cell& cell : image.cells) {
    if (isBlank(cell)) ++counts[cell.attribute];
  }
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// The attribute of a screen of blanks in one background, or -1.
int uniformBlankAttribute(const ScreenImage& image) {
  const int first = image.cells[0].attribute;
  for (const Cell& cell : image.cells) {
    if (!isBlank(cell) || background(cell.attribute) != background(first)) return -1;
  }
  return first;
}

class FrameWriter {
 public:
  FrameWriter(TerminalView& view, const ScreenImage& image, const RenderOptions& options)
      : view_(view), image_(image), options_(options) {
    stale_.fill(!view.contentKnown);
  }

  std::string render() {
    if (!view_.contentKnown) {
      clearUnknownScreen();
    } else {
      clearIfWholeScreenBlank();
    }
    findNextGlyphs();
    hideCursorIfWanted();
    for (int row = 1; row <= kScreenRows; ++row) renderRow(row);
    placeCursor();
    return std::move(out_);
  }

 private:
  int index(int row, int column) const { return (row - 1) * kScreenColumns + (column - 1); }
  bool differs(int i) const {
    return stale_[i] || !looksAlike(view_.image.cells[i], image_.cells[i]);
  }
  bool exactWidth() const { return options_.columns == kScreenColumns; }
  bool exactScreen() const { return exactWidth() && options_.rows == kScreenRows; }
  bool clearsInColour() const { return options_.backgroundColourErase && exactScreen(); }

  // A terminal of the image's size that erases in colour is cleared in the
  // colour most blanks have; any other in its default colours, and then
  // every cell is drawn.
  void clearUnknownScreen() {
    view_.contentKnown = true;
    if (!clearsInColour()) {
      out_ += "\x1b[m\x1b[2J";
      view_.pen = -1;
      return;
    }
    clearInColour(commonBlankAttribute(image_));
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
    const int attribute = uniformBlankAttribute(image_);
    if (attribute < 0) return;
    int changed = 0;
    for (int i = 0; i < kCells; ++i) changed += differs(i) ? 1 : 0;
    if (changed >= kClearMinimum) clearInColour(attribute);
  }

  // For each cell, the attribute of the first changed glyph from there on
  // (-1 none): the pen a blank is written in may as well suit it.
  void findNextGlyphs() {
    int next = -1;
    for (int i = kCells - 1; i >= 0; --i) {
      if (differs(i) && !isBlank(image_.cells[i])) next = image_.cells[i].attribute;
      nextGlyph_[i] = next;
    }
  }

  void hideCursorIfWanted() {
    if (!image_.cursor.visible && view_.cursorVisible != 0) {
      out_ += "\x1b[?25l";
      view_.cursorVisible = 0;
    }
  }

  void renderRow(int row) {
    for (int column = 1; column <= kScreenColumns;) {
      if (!differs(index(row, column))) {
        ++column;
        continue;
      }
      column += renderChange(row, column);
    }
  }

  // Brings the cell and perhaps a run of blanks after it up to date; returns
  // how many cells it covered. Where the terminal erases in colour, a long
  // run of blanks is erased with a count, and through the end of the row
  // only where the row ends at column 80.
  int renderChange(int row, int column) {
    const Cell& cell = image_.cells[index(row, column)];
    if (isBlank(cell) && options_.backgroundColourErase) {
      const int run = blankRun(row, column, cell.attribute);
      int changedRun = run;
      while (changedRun > 1 && !differs(index(row, column + changedRun - 1))) --changedRun;
      const bool toRowEnd = column + run - 1 == kScreenColumns;
      if (toRowEnd && exactWidth() && changedRun >= kEraseToRowEndMinimum) {
        erase(row, column, run, cell.attribute, "\x1b[K");
        return run;
      }
      if (changedRun >= kEraseRunMinimum) {
        erase(row, column, changedRun, cell.attribute, sequence(changedRun, 'X'));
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

  void erase(int row, int column, int count, int attribute, const std::string& bytes) {
    moveTo(row, column, false);
    setBlankPen(attribute, nextGlyph_[index(row, column)]);
    out_ += bytes;
    for (int i = 0; i < count; ++i) {
      markShown(index(row, column + i), Cell{' ', static_cast<std::uint8_t>(view_.pen)});
    }
  }

  // Blanks in the background of `attribute`, whatever their foreground.
  int blankRun(int row, int column, int attribute) const {
    int run = 0;
    while (column + run <= kScreenColumns) {
      const Cell& cell = image_.cells[index(row, column + run)];
      if (!isBlank(cell) || background(cell.attribute) != background(attribute)) break;
      ++run;
    }
    return run;
  }

  void markShown(int i, const Cell& cell) {
    view_.image.cells[i] = cell;
    stale_[i] = false;
  }

  std::string glyph(std::uint8_t code) const { return std::string(options_.glyphs.bytes(code)); }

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
  std::string rewriteGap(int row, int from, int to, int pen, std::size_t limit) const {
    if (view_.wrapPending || from > kScreenColumns) return {};
    std::string gap;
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
    const std::string move = horizontalMove(view_.column, column);
    return !rewriteGap(row, view_.column, column, attribute, move.size()).empty();
  }

  // The shortest way to the cell. `forGlyph`: a glyph follows, so a pending
  // wrap may carry the cursor to the start of the next row.
  void moveTo(int row, int column, bool forGlyph) {
    const bool known = view_.row != 0;
    if (known && view_.row == row && view_.column == column && !view_.wrapPending) return;
    if (known && view_.wrapPending && forGlyph && row == view_.row + 1 && column == 1) {
      view_.wrapPending = false;
      view_.row = row;
      view_.column = column;
      return;
    }
    std::string best = absoluteMove(row, column);
    if (known) {
      std::string viaReturn(1, '\r');
      viaReturn += verticalMove(view_.row, row);
      if (column > 1) viaReturn += sequence(column - 1, 'C');
      best = shorter(best, viaReturn);
      if (!view_.wrapPending) {
        best = shorter(best, verticalMove(view_.row, row) + horizontalMove(view_.column, column));
        if (row == view_.row && column > view_.column && view_.pen >= 0) {
          const std::string gap = rewriteGap(row, view_.column, column, view_.pen, best.size());
          if (!gap.empty()) best = gap;
        }
      }
    }
    out_ += best;
    view_.row = row;
    view_.column = column;
    view_.wrapPending = false;
  }

  // A blank needs only its background: the pen keeps its foreground and
  // blink when the background is already right. Otherwise the pen becomes
  // that of the next glyph to be written when it has the same background, or
  // changes only its background.
  void setBlankPen(int attribute, int nextGlyph) {
    if (view_.pen >= 0 && background(view_.pen) == background(attribute)) return;
    if (nextGlyph >= 0 && background(nextGlyph) == background(attribute)) {
      setPen(nextGlyph);
    } else if (view_.pen >= 0) {
      setPen((view_.pen & ~0x70) | background(attribute));
    } else {
      setPen(attribute);
    }
  }

  void setPen(int attribute) {
    if (view_.pen == attribute) return;
    const ColourMode mode = options_.colours;
    std::string parameters;
    if (view_.pen < 0) {
      parameters = "0";
      if (blinks(attribute)) append(parameters, ";", "5");
      append(parameters, ";", foregroundParameters(attribute & 0x0F, mode));
      append(parameters, ";", backgroundParameters((attribute >> 4) & 7, mode));
    } else {
      if (blinks(attribute) != blinks(view_.pen)) {
        append(parameters, ";", blinks(attribute) ? "5" : "25");
      }
      if ((attribute & 0x0F) != (view_.pen & 0x0F)) {
        append(parameters, ";", foregroundParameters(attribute & 0x0F, mode));
      }
      if (background(attribute) != background(view_.pen)) {
        append(parameters, ";", backgroundParameters((attribute >> 4) & 7, mode));
      }
    }
    out_ += control(parameters, "m");
    view_.pen = attribute;
  }

  void placeCursor() {
    const DisplayCursor& cursor = image_.cursor;
    if (!cursor.visible) return;
    const int style = cursorStyleFor(cursor.startLine, cursor.stopLine);
    if (options_.cursorStyles && style != view_.cursorStyle) {
      out_ += control(std::to_string(style), " q");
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
  std::array<bool, kCells> stale_{};
  std::array<int, kCells> nextGlyph_{};
  std::string out_;
};

}  // namespace

int cursorStyleFor(int startLine, int stopLine) {
  constexpr int kBlinkingBlock = 1, kBlinkingUnderline = 3, kBlinkingBar = 5;
  if (stopLine < startLine || startLine <= 2) return kBlinkingBlock;
  if (stopLine - startLine <= 1) return kBlinkingUnderline;
  return kBlinkingBar;
}

std::string renderFrame(TerminalView& view, const ScreenImage& image,
                        const RenderOptions& options) {
  const bool wholeScreen = !view.contentKnown;
  std::string body = FrameWriter(view, image, options).render();
  view.image.cursor = image.cursor;
  view.image.border = image.border;
  if (!wholeScreen && body.size() <= kUnsynchronizedMaximum) return body;
  return std::string(kFrameBegin) + body + std::string(kFrameEnd);
}

}  // namespace quobex
