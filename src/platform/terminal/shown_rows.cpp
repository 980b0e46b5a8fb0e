/*
 * Chooses which rows a 24-row terminal gets and builds the image shifted to match; a first row of
 * 1 leaves the copy unshifted.
 */
#include "platform/terminal/shown_rows.h"

#include <algorithm>

namespace quobex {

namespace {

// Colour is not looked at: a coloured blank or a zero character counts as empty.
bool holdsGlyph(const ScreenImage& image, int row) {
  return std::any_of(&image.at(row, 1), &image.at(row, 1) + kScreenColumns,
                     [](const Cell& cell) { return cell.character != ' ' && cell.character != 0; });
}

}  // namespace

int firstShownRow(const ScreenImage& image, int terminalRows) {
  if (terminalRows != kScreenRows - 1) return 1;
  const DisplayCursor& cursor = image.cursor;
  if (cursor.visible && cursor.row == 1) return 1;
  const bool lastRowShows =
      holdsGlyph(image, kScreenRows) || (cursor.visible && cursor.row == kScreenRows);
  return lastRowShows ? 2 : 1;
}

void putShownFrom(const ScreenImage& image, int firstRow, ScreenImage& shown) {
  shown = image;
  const int moved = firstRow - 1;
  if (moved <= 0) return;
  std::copy(&image.at(firstRow, 1), image.cells.data() + image.cells.size(), shown.cells.data());
  std::fill(shown.cells.end() - moved * kScreenColumns, shown.cells.end(), Cell{});
  // With firstRow 2, row 25 becomes 24, while row 1 stays 1 instead of becoming 0.
  shown.cursor.row = std::max(1, image.cursor.row - moved);
}

}  // namespace quobex
