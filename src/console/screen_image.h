// What a display shows: 80 x 25 cells of a code page 437 character and a PC
// text attribute, and the display cursor.
#pragma once

#include <array>
#include <cstdint>

namespace quobex {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Attribute bits: 0-3 foreground colour, 4-6 background colour, 7 blinking.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cursor as the display shows it. Shape lines are the scan lines of the
// cell the cursor covers, counted from 0 at the top.
struct DisplayCursor {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 80
  bool visible = false;
  int startLine = 7;
  int stopLine = 7;
  friend bool operator==(const DisplayCursor&, const DisplayCursor&) = default;
};

struct ScreenImage {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  DisplayCursor cursor;
  int border = 0;

  // Row 1 to 25, column 1 to 80.
  Cell& at(int row, int column) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const Cell& at(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

}  // namespace quobex
