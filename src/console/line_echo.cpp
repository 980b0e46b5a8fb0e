/*
 * Turns distances counted in characters of the edited line into cursor moves on a screen whose
 * rows wrap at kColumns. Both showChange and showCursorMove rely on the cursor standing on the old
 * index, step back or write forward from there, and finish in settleCursor so that it does not
 * stay past the last column.
 */
#include "console/line_echo.h"

#include <string>

namespace quobex {

namespace {

constexpr int kColumns = kScreenColumns;

}  // namespace

void stepBack(TextScreen& screen, std::size_t cells) {
  if (cells == 0) return;
  const CursorPosition at = screen.cursorPosition();
  // Column 81 (past the end of the row) counts as the cell after column 80.
  long offset = static_cast<long>(at.row - 1) * kColumns + (at.column - 1);
  // From row 5, column 1 the offset is 320; one cell back gives 319, which is row 4, column 80.
  offset -= static_cast<long>(cells);
  // A step beyond the top left cell stops at row 1, column 1.
  if (offset < 0) offset = 0;
  screen.placeCursor(static_cast<int>(offset / kColumns) + 1,
                     static_cast<int>(offset % kColumns) + 1);
}

void writeCharacters(TextScreen& screen, std::string_view characters) {
  for (const char c : characters) screen.putChar(static_cast<std::uint8_t>(c));
}

void settleCursor(TextScreen& screen, const EditLine& line) {
  if (screen.cursorPosition().column <= kColumns) return;
  const char under = line.cursor < line.characters.size() ? line.characters[line.cursor] : kBlank;
  screen.putChar(static_cast<std::uint8_t>(under));
  stepBack(screen, 1);
}

void showChange(TextScreen& screen, const EditLine& line, const LineChange& change) {
  const std::string_view characters = line.characters;
  stepBack(screen, change.oldCursor - change.firstChanged);
  writeCharacters(screen, characters.substr(change.firstChanged));
  const std::size_t length = characters.size();
  if (length < change.oldLength) {
    // A line cut from 10 characters to 7 leaves three stale cells: three blanks cover them, then
    // the cursor steps back three.
    const std::size_t lost = change.oldLength - length;
    writeCharacters(screen, std::string(lost, kBlank));
    stepBack(screen, lost);
  }
  stepBack(screen, length - line.cursor);
  settleCursor(screen, line);
}

void showCursorMove(TextScreen& screen, const EditLine& line, std::size_t oldCursor) {
  if (line.cursor < oldCursor) {
    stepBack(screen, oldCursor - line.cursor);
  } else {
    writeCharacters(screen,
                    std::string_view(line.characters).substr(oldCursor, line.cursor - oldCursor));
  }
  settleCursor(screen, line);
}

}  // namespace quobex
