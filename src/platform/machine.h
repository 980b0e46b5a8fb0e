// The real machine under the form: the display and the keyboard it runs on,
// chosen from what the process was started with, made from the run's
// context.
//
// - A controlling terminal and standard input on it: the terminal is the
//   display and the keyboard.
// - A controlling terminal and redirected standard input: the terminal is the
//   display, the keys are the bytes of standard input.
// - No controlling terminal: the screen lives in memory only, the keys are
//   the bytes of standard input.
#pragma once

#include <memory>

#include "console/display.h"
#include "console/key_source.h"
#include "platform/run_context.h"
#include "platform/system/stop.h"
#include "platform/terminal/console_flags.h"
#include "platform/terminal/tty.h"

namespace quobex {

struct Machine {
  // Declared in the order they are set up; they go in the reverse order.
  FileDescriptor terminal;
  // Every wait ends as on SIGHUP once the terminal is gone, a wait for the
  // print spooler too; given up before the terminal is closed.
  HangUpWatch terminalHangUp;
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
  ConsoleFlags flags;
};

// Sets the machine up; its waits watch the context's stop. A terminal that
// cannot be set up is a start-up failure (raiseStartupFailure).
Machine openMachine(RunContext& context);

}  // namespace quobex
