#include "platform/renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quobex {

namespace {

// PC colour order (blue is 1, red is 4) to ANSI order (red is 1, blue is 4).
constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int red, green, blue;
};
constexpr std::array<Rgb, 16> kPcPalette{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

constexpr int kCells = kScreenColumns * kScreenRows;
// A run of blanks at least this long is erased rather than written.
constexpr int kEraseRunMinimum = 9;
// An erase to the end of the row costs three bytes.
constexpr int kEraseToRowEndMinimum = 4;

std::string rgbParameters(int prefix, int colour) {
  const Rgb& rgb = kPcPalette[colour];
  std::string parameters = std::to_string(prefix);
  for (const int part : {2, rgb.red, rgb.green, rgb.blue}) {
    parameters += ';';
    parameters += std::to_string(part);
  }
  return parameters;
}

std::string foregroundParameters(int attribute, bool trueColour) {
  const int colour = attribute & 0x0F;
  if (trueColour) return rgbParameters(38, colour);
  const int ansi = kAnsiOfPc[colour & 7];
  return std::to_string((colour & 8) ? 90 + ansi : 30 + ansi);
}

std::string backgroundParameters(int attribute, bool trueColour) {
  const int colour = (attribute >> 4) & 7;
  if (trueColour) return rgbParameters(48, colour);
  return std::to_string(40 + kAnsiOfPc[colour]);
}

bool blinks(int attribute) { return (attribute & 0x80) != 0; }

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

std::string absoluteMove(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  std::string parameters = std::to_string(row);
  if (column != 1) {
    parameters += ';';
    parameters += std::to_string(column);
  }
  return control(parameters, "H");
}

std::string horizontalMove(int from, int to) {
  if (to == from) return {};
  if (to > from) return sequence(to - from, 'C');
  const int back = from - to;
  std::string best = back <= 3 ? std::string(back, '\b') : sequence(back, 'D');
  std::string viaReturn = "\r";
  if (to > 1) viaReturn += sequence(to - 1, 'C');
  return viaReturn.size() < best.size() ? viaReturn : best;
}

bool isBlank(const Cell& cell) { return cell.character == ' ' || cell.character == 0; }

// The attribute most blank cells have: the colour to clear the screen in.
int commonBlankAttribute(const ScreenImage& image) {
  std::array<int, 256> counts{};
  for (const Cell& cell : image.cells) {
    if (isBlank(cell)) ++counts[cell.attribute];
  }
  return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

class FrameWriter {
 public:
  FrameWriter(TerminalView& view, const ScreenImage& image, const RenderOptions& options)
      : view_(view), image_(image), options_(options) {
    stale_.fill(!view.contentKnown);
  }

  std::string render() {
    if (!view_.contentKnown) clearScreen();
    hideCursorIfWanted();
    for (int row = 1; row <= kScreenRows; ++row) renderRow(row);
    placeCursor();
    return std::move(out_);
  }

 private:
  int index(int row, int column) const { return (row - 1) * kScreenColumns + (column - 1); }
  bool differs(int i) const { return stale_[i] || !(view_.image.cells[i] == image_.cells[i]); }

  // A terminal of the image's size is cleared in the colours most blanks
  // have; a larger one in its default colours, and then every cell is drawn.
  // Some terminals (tmux among them) keep no cells after an erase to the end
  // of a row, only its colour: the last cell of each row is written, which
  // makes the row whole.
  void clearScreen() {
    view_.contentKnown = true;
    if (!options_.exactSize) {
      out_ += "\x1b[0m\x1b[2J";
      view_.pen = -1;
      return;
    }
    const int attribute = commonBlankAttribute(image_);
    setPen(attribute);
    out_ += "\x1b[2J";
    for (Cell& cell : view_.image.cells) cell = Cell{' ', static_cast<std::uint8_t>(attribute)};
    stale_.fill(false);
    if (options_.erasesToRowEnd) return;
    for (int row = 1; row <= kScreenRows; ++row) stale_[index(row, kScreenColumns)] = true;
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
  // how many cells it covered. A long run of blanks is erased in the pen's
  // colours, but never through the last column: some terminals (tmux among
  // them) keep no cells after an erase to the end of a row, only its colour.
  int renderChange(int row, int column) {
    const Cell& cell = image_.cells[index(row, column)];
    if (isBlank(cell)) {
      int run = blankRun(row, column, cell.attribute);
      const bool toRowEnd = column + run - 1 == kScreenColumns;
      if (toRowEnd && options_.erasesToRowEnd && run >= kEraseToRowEndMinimum) {
        moveTo(row, column);
        setPen(cell.attribute);
        out_ += "\x1b[K";
        for (int i = 0; i < run; ++i) markShown(index(row, column + i), Cell{' ', cell.attribute});
        return run;
      }
      if (toRowEnd) --run;
      if (run >= kEraseRunMinimum) {
        moveTo(row, column);
        setPen(cell.attribute);
        out_ += sequence(run, 'X');
        for (int i = 0; i < run; ++i) markShown(index(row, column + i), Cell{' ', cell.attribute});
        return run;
      }
    }
    if (gapIsCheaperInPen(row, column, cell.attribute)) setPen(cell.attribute);
    moveTo(row, column);
    setPen(cell.attribute);
    writeGlyph(row, column);
    return 1;
  }

  int blankRun(int row, int column, std::uint8_t attribute) const {
    int run = 0;
    while (column + run <= kScreenColumns) {
      const Cell& cell = image_.cells[index(row, column + run)];
      if (!isBlank(cell) || cell.attribute != attribute) break;
      ++run;
    }
    return run;
  }

  void markShown(int i, const Cell& cell) {
    view_.image.cells[i] = cell;
    stale_[i] = false;
  }

  std::string glyph(std::uint8_t code) const {
    if (options_.utf8) return std::string(cp437Glyph(code));
    return std::string(1, cp437AsciiStandIn(code));
  }

  void writeGlyph(int row, int column) {
    const int i = index(row, column);
    out_ += glyph(image_.cells[i].character);
    markShown(i, image_.cells[i]);
    // After the last column the terminal holds a pending wrap: the position
    // is no longer plain.
    view_.column = column == kScreenColumns ? 0 : column + 1;
    if (view_.column == 0) view_.row = 0;
  }

  // Writing the unchanged cells between the cursor and the target again in
  // the pen `pen`, when they are cheaper than a move.
  std::string rewriteGap(int row, int from, int to, int pen, std::size_t limit) const {
    std::string gap;
    for (int column = from; column < to; ++column) {
      const int i = index(row, column);
      if (stale_[i] || view_.image.cells[i].attribute != pen) return {};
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

  void moveTo(int row, int column) {
    if (view_.row == row && view_.column == column) return;
    std::string best = absoluteMove(row, column);
    if (view_.row != 0) {
      std::string vertical;
      if (row > view_.row) vertical = sequence(row - view_.row, 'B');
      if (row < view_.row) vertical = sequence(view_.row - row, 'A');
      const std::string relative = vertical + horizontalMove(view_.column, column);
      if (relative.size() < best.size()) best = relative;
      if (row == view_.row && column > view_.column && view_.pen >= 0) {
        const std::string gap = rewriteGap(row, view_.column, column, view_.pen, best.size());
        if (!gap.empty()) best = gap;
      }
    }
    out_ += best;
    view_.row = row;
    view_.column = column;
  }

  void setPen(int attribute) {
    if (view_.pen == attribute) return;
    std::string parameters;
    if (view_.pen < 0) {
      parameters = "0";
      if (blinks(attribute)) append(parameters, ";", "5");
      append(parameters, ";", foregroundParameters(attribute, options_.trueColour));
      append(parameters, ";", backgroundParameters(attribute, options_.trueColour));
    } else {
      if (blinks(attribute) != blinks(view_.pen)) {
        append(parameters, ";", blinks(attribute) ? "5" : "25");
      }
      if ((attribute & 0x0F) != (view_.pen & 0x0F)) {
        append(parameters, ";", foregroundParameters(attribute, options_.trueColour));
      }
      if ((attribute & 0x70) != (view_.pen & 0x70)) {
        append(parameters, ";", backgroundParameters(attribute, options_.trueColour));
      }
    }
    out_ += control(parameters, "m");
    view_.pen = attribute;
  }

  void placeCursor() {
    const DisplayCursor& cursor = image_.cursor;
    if (!cursor.visible) return;
    const int style = cursorStyleFor(cursor.startLine, cursor.stopLine);
    if (style != view_.cursorStyle) {
      out_ += control(std::to_string(style), " q");
      view_.cursorStyle = style;
    }
    moveTo(cursor.row, cursor.column);
    if (view_.cursorVisible != 1) {
      out_ += "\x1b[?25h";
      view_.cursorVisible = 1;
    }
  }

  TerminalView& view_;
  const ScreenImage& image_;
  const RenderOptions& options_;
  std::array<bool, kCells> stale_{};
  std::string out_;
};

}  // namespace

int cursorStyleFor(int startLine, int stopLine) {
  constexpr int kBlinkingBlock = 1, kBlinkingUnderline = 3, kBlinkingBar = 5;
  if (stopLine < startLine || startLine <= 2) return kBlinkingBlock;
  if (stopLine - startLine <= 1) return kBlinkingUnderline;
  return kBlinkingBar;
}

std::string attributeParameters(int attribute, bool trueColour) {
  std::string parameters = blinks(attribute) ? "5;" : "";
  return parameters + foregroundParameters(attribute, trueColour) + ";" +
         backgroundParameters(attribute, trueColour);
}

std::string renderFrame(TerminalView& view, const ScreenImage& image,
                        const RenderOptions& options) {
  std::string body = FrameWriter(view, image, options).render();
  view.image.cursor = image.cursor;
  view.image.border = image.border;
  if (body.empty()) return body;
  // A frame no longer than the two marks goes out in one write the terminal
  // takes whole: it cannot tear, so it is sent bare.
  if (body.size() <= kFrameBegin.size() + kFrameEnd.size()) return body;
  return std::string(kFrameBegin) + body + std::string(kFrameEnd);
}

}  // namespace quobex
