#include "app/name_dialog.h"

#include "console/line_input.h"

namespace quobex {

namespace {

constexpr int kBoxWidth = 39;
constexpr int kTopRow = 5;
constexpr int kBottomRow = 10;
constexpr int kInputRow = 7;
constexpr std::string_view kPrompt = "  Type customer's name: ";

// One row of the box: blanks from one column left of the given column.
void drawBoxRow(TextScreen& screen, int row, int column) {
  screen.placeCursor(row, column - 1);
  screen.writeLine(std::string(kBoxWidth, ' '));
}

// A blue bar above and below, four red rows between.
void drawBox(TextScreen& screen, int column) {
  screen.setColours(15, 1);
  drawBoxRow(screen, kTopRow, column);
  screen.setColours(3, 4);
  for (int row = kTopRow + 1; row < kBottomRow; ++row) drawBoxRow(screen, row, column);
  screen.placeCursor(kBottomRow, column - 1);
  screen.setColours(15, 1);
  screen.writeLine(std::string(kBoxWidth, ' '));
}

}  // namespace

void askCustomerName(TextScreen& screen, KeyReader& keys, int column, std::string& customerName) {
  drawBox(screen, column);
  screen.setColours(3, 4);
  screen.placeCursor(kInputRow, column);
  readLineWithPrompt(screen, keys, kPrompt, customerName);
}

}  // namespace quobex
