// The end sequence that every end of the program runs once, at the top:
// report what ended it, close the channels, ask for a key when a person is at
// the console, give the screen back, and choose the exit status.
#pragma once

#include <functional>
#include <string_view>

#include "console/failure.h"
#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

// Writes the bytes to standard output, where failure reports go when it is
// not the console.
using OutputWriter = std::function<void(std::string_view bytes)>;

// The pause before the key prompt, in milliseconds.
inline constexpr int kPromptPauseMs = 250;

struct EndContext {
  TextScreen& screen;
  KeyReader& keys;
  std::function<void()> closeAllChannels;
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  // Standard output when it is not the console; none: nothing is written.
  OutputWriter output;
  int promptPauseMs = kPromptPauseMs;
  // Pauses for that long, or less when the program is asked to stop; none:
  // no pause.
  std::function<void(int milliseconds)> pause;
};

// Runs the end sequence for the end and returns the process exit status.
int finishProgram(const ProgramEnd& end, EndContext& context);

// A failure before the screen is set up, in the short form: a line end, the
// text and a line end as plain bytes, no location and no prompt. Returns the
// exit status.
int reportStartupFailure(const ProgramEnd& end, const OutputWriter& output);

}  // namespace quobex
