// Asking for one line of text: a prompt and "? ", the line typed and edited
// in place on the screen, and the text item it holds.
#pragma once

#include <string>
#include <string_view>

#include "console/edit_line.h"
#include "console/failure.h"
#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

// Writes the prompt and "? " at the cursor and reads one line; returns when
// the line held exactly one text item, which then replaces the target. A
// line that holds anything else gets "Redo from start" and the prompt again.
// CTRL+C or CTRL+BREAK ends the program with "*Break*"; the end of redirected
// input while a line is read is failure 62.
void readLineWithPrompt(TextScreen& screen, KeyReader& keys, std::string_view prompt,
                        std::string& target, CallSite site = {});

// Writes the prompt and "? " and starts an empty line at the cursor.
EditLine startLine(TextScreen& screen, std::string_view prompt);

// Runs the editing loop on the line until ENTER: the line's characters are
// then as typed and the cursor stands at column 1 of the row below the cell
// where ENTER was pressed.
void editLine(TextScreen& screen, KeyReader& keys, EditLine& line, CallSite site = {});

}  // namespace quobex
