// The end sequence that every end of the program runs once, at the top:
// report what ended it, close the channels, ask for a key when a person is at
// the console, give the screen back, and choose the exit status.
#pragma once

#include <cstdio>
#include <functional>

#include "console/failure.h"
#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

struct EndContext {
  TextScreen& screen;
  KeyReader& keys;
  std::function<void()> closeAllChannels;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  // Where failure reports go when standard output is not the console.
  std::FILE* output = stdout;
  // The pause before the key prompt, in milliseconds.
  int promptPauseMs = 250;
};

// Runs the end sequence for the end and returns the process exit status.
int finishProgram(const ProgramEnd& end, EndContext& context);

// A failure before the screen is set up, in the short form: a line end, the
// text and a line end as plain bytes, no location and no prompt. Returns the
// exit status.
int reportStartupFailure(const ProgramEnd& end, std::FILE* output = stdout);

}  // namespace quobex
