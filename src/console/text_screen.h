// The 80 x 25 colour text screen: cells, colours, the cursor and the text
// writer that wraps at the right edge and scrolls rows 1 to 24.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/display.h"
#include "console/failure.h"
#include "console/screen_image.h"

namespace quobex {

// An omitted argument keeps the current setting.
using Arg = std::optional<int>;

// ProgramCursor drops the override: the cursor the program placed is shown.
enum class CursorOverride { NormalShape, InsertShape, Hidden, ProgramCursor };

struct CursorPosition {
  int row = 1;
  int column = 1;  // may be width + 1: the last character filled the row
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

class TextScreen {
 public:
  explicit TextScreen(Display& display);

  void setKeyLine(bool on);
  void selectColourText();
  // At least one argument; foreground 0-31, background 0-15, border 0-15.
  void setColours(Arg foreground, Arg background = {}, Arg border = {}, CallSite site = {});
  // visible 0 or 1; lines 0-31; stopLine only with startLine; row 1-24 (25
  // while the function-key line is off); column 1-80.
  void placeCursor(Arg row, Arg column, Arg visible = {}, Arg startLine = {}, Arg stopLine = {},
                   CallSite site = {});
  CursorPosition cursorPosition() const { return cursor_; }
  void overrideCursor(CursorOverride kind);
  void clearScreen();

  void writeText(std::string_view text);
  void writeLine(std::string_view text);
  void newLine();
  void putChar(std::uint8_t code) {
    if (code == 13) {
      newLine();
      return;
    }
    if (cursor_.column > kScreenColumns) newLine();
    image_.at(cursor_.row, cursor_.column) = Cell{code, attribute_};
    ++cursor_.column;
    cursorMoved();
  }
  // putChar for each character, a row's worth at a time.
  void putCharacters(std::string_view text);
  void soundBell();

  // Characters written the way the console writes standard output: at the
  // cursor, each cell keeping its colours; 13 returns to column 1, 10 goes
  // down a row and a character past column 80 goes on at the start of the
  // next, both as newLine moves down (rows 1 to 24 scroll below row 24, and
  // row 25 counts as row 24).
  void writeConsoleText(std::string_view text);

  // Hands the current image to the display.
  void present();
  // At every end: switches the function-key line off and shows the cursor
  // with its start-up shape at the last position, then gives the display back.
  void restoreScreen();

  const ScreenImage& image() const { return image_; }
  std::uint8_t attribute() const { return attribute_; }
  bool keyLineOn() const { return keyLine_; }
  bool cursorVisible() const { return visible_; }
  int startLine() const { return startLine_; }
  int stopLine() const { return stopLine_; }
  // The display cursor as it is shown now (the override included).
  DisplayCursor displayCursor() const;

 private:
  static constexpr int kLastScrollRow = 24;
  static constexpr int kKeyLineRow = 25;

  static bool inRange(const Arg& value, int low, int high) {
    return !value || (*value >= low && *value <= high);
  }
  [[noreturn]] static void illegalCall(CallSite site);
  void fillRow(int row, std::uint8_t attribute);
  void drawKeyLine();
  void scrollUp();
  void lineDown();
  template <typename PutRun>
  void writeRun(std::string_view run, PutRun putRun);
  void writeAcrossRows(std::string_view text, std::size_t end);
  void cursorMoved() { override_.reset(); }

  Display& display_;
  ScreenImage image_;
  CursorPosition cursor_;
  bool visible_ = false;
  int startLine_ = 7;
  int stopLine_ = 7;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = 0x07;
  bool keyLine_ = false;
  std::optional<CursorOverride> override_;
};

// The two checked operations are inline: the program calls them with
// constant arguments, so their checks mostly fold away.
inline void TextScreen::setColours(Arg foreground, Arg background, Arg border, CallSite site) {
  if (!foreground && !background && !border) illegalCall(site);
  if (!inRange(foreground, 0, 31) || !inRange(background, 0, 15) || !inRange(border, 0, 15)) {
    illegalCall(site);
  }
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  if (border) border_ = *border;
  attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) + 16 * (background_ % 8) +
                                         foreground_ % 16);
  image_.border = background_ >= 8 ? border_ + 16 : border_;
}

inline void TextScreen::placeCursor(Arg row, Arg column, Arg visible, Arg startLine, Arg stopLine,
                                    CallSite site) {
  const int lastRow = keyLine_ ? kLastScrollRow : kKeyLineRow;
  if (!inRange(visible, 0, 1) || !inRange(startLine, 0, 31) || !inRange(stopLine, 0, 31) ||
      (stopLine && !startLine) || !inRange(row, 1, lastRow) ||
      !inRange(column, 1, kScreenColumns)) {
    illegalCall(site);
  }
  if (visible) visible_ = *visible == 1;
  if (startLine) {
    startLine_ = *startLine;
    stopLine_ = stopLine ? *stopLine : *startLine;
  }
  if (row) cursor_.row = *row;
  if (column) cursor_.column = *column;
  cursorMoved();
}

inline constexpr int kStartupStartLine = 7;
inline constexpr int kStartupStopLine = 7;
inline constexpr int kInsertStartLine = 4;

}  // namespace quobex
