// Keeping the screen in line with the line being typed. The line is shown
// from its start position onward, one cell per character, running on at
// column 1 of the next row after column 80; the screen's cursor stands on
// the cell of the line's cursor index. Every move is made relative to where
// the cursor stands, so the line may scroll up under the editor.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/edit_line.h"
#include "console/text_screen.h"

namespace quobex {

// Moves the cursor back by cells, from column 1 to column 80 of the row above.
void stepBack(TextScreen& screen, std::size_t cells);

// Writes characters at the cursor, as they are shown while a line is edited.
void writeCharacters(TextScreen& screen, std::string_view characters);

// When the cursor rests past column 80, writes the character at the cursor
// index again (a blank at the end of the line), which puts it on column 1 of
// the next row, scrolling if need be, and steps back onto that cell.
void settleCursor(TextScreen& screen, const EditLine& line);

// After an edit: rewrites the line from its first changed index to its end,
// blanks what the line lost, and steps back to the cursor index. The cursor
// stood at the change's old cursor index.
void showChange(TextScreen& screen, const EditLine& line, const LineChange& change);

// After the cursor index moved from oldCursor with the line unchanged:
// leftward by stepping back, rightward by writing the characters passed.
void showCursorMove(TextScreen& screen, const EditLine& line, std::size_t oldCursor);

}  // namespace quobex
