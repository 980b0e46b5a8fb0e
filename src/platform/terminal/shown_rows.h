// Which rows of the 80 x 25 screen a terminal of 24 rows shows. Row 25 is
// blank on every screen the program draws but one: the function-key line
// that CTRL+T switches on while a line is typed. So such a terminal shows
// rows 1 to 24 while row 25 holds nothing to see, and rows 2 to 25 while it
// does (row 1 is then the form's blank top row), so that the key line can be
// read and switched off again; only a cursor on row 1 keeps rows 1 to 24.
#pragma once

#include "console/screen_image.h"

namespace quobex {

// The screen's row that the terminal's top row shows: 1, or 2 on a terminal
// of 24 rows while row 25 holds a glyph.
int firstShownRow(const ScreenImage& image, int terminalRows);

// The image moved up so that row `firstRow` comes first, the cursor with it,
// put in `shown` (which is not `image`); the rows freed at the bottom are
// blank.
void putShownFrom(const ScreenImage& image, int firstRow, ScreenImage& shown);

}  // namespace quobex
