// The screen QUOBEX draws, drawn by an ncurses program, for reference: reads
// the cells from a file, draws them, waits for one key and ends. Written as a
// C program would be, so that it needs only the C library and ncurses.
//
//   ncurses_frame CELL-FILE
#include <clocale>
#include <cstdio>
#include <iterator>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "bench/screen_cells.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  static bench::CellRecord cells[bench::kCellColumns * bench::kCellRows];
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) return 1;
  const std::size_t read = std::fread(cells, sizeof cells[0], std::size(cells), file);
  std::fclose(file);
  if (read != std::size(cells)) return 1;
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  use_default_colors();
  // A colour pair for each foreground and background met, in order.
  struct Pair {
    int foreground, background;
  };
  static Pair pairs[256];
  short pairCount = 0;
  for (int row = 0; row < bench::kCellRows; ++row) {
    for (int column = 0; column < bench::kCellColumns; ++column) {
      const bench::CellRecord& cell = cells[row * bench::kCellColumns + column];
      short pair = 0;
      while (pair < pairCount && (pairs[pair].foreground != cell.foreground ||
                                  pairs[pair].background != cell.background)) {
        ++pair;
      }
      if (pair == pairCount && pairCount < 255) {
        pairs[pairCount++] = {cell.foreground, cell.background};
        init_pair(static_cast<short>(pair + 1), static_cast<short>(cell.foreground),
                  static_cast<short>(cell.background));
      }
      const wchar_t glyph[2] = {static_cast<wchar_t>(cell.glyph), 0};
      cchar_t shown;
      setcchar(&shown, glyph, A_NORMAL, static_cast<short>(pair + 1), nullptr);
      mvadd_wch(row, column, &shown);
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
