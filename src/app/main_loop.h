// The program's start and its only loop: draw the whole screen, edit the
// form, calculate on ENTER, end on ESCAPE.
#pragma once

#include "app/program_state.h"
#include "calc/result.h"
#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

struct Services {
  TextScreen& screen;
  KeyReader& keys;
  ReportWriter writeReport;
};

// Start-up, then the loop. Never returns: the program ends by throwing
// ProgramEnd (ESCAPE, end of redirected input, a failure).
[[noreturn]] void runProgram(Services& services, ProgramState& state);
// Runs the program; every way out of it becomes the end that is reported.
// An exception nobody expected is an internal failure that says what it was.
ProgramEnd runUntilEnd(Services& services, ProgramState& state);

void startProgram(TextScreen& screen, ProgramState& state);
// One pass's drawing: title, frame, form rows, the name dialog on the first
// pass, the help box.
void drawScreen(Services& services, ProgramState& state);
// One turn of the key loop: waits for a key and acts on it; after a
// calculation the screen is drawn again.
void handleNextKey(Services& services, ProgramState& state);

}  // namespace quobex
