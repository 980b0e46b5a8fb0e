// The real machine under the program: the display and the keyboard it runs
// on, chosen from what the process was started with.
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
#include "platform/system/stop.h"
#include "platform/terminal/console_flags.h"
#include "platform/terminal/signal_watch.h"
#include "platform/terminal/tty.h"

namespace quobex {

struct Machine {
  // Declared in the order they are set up; they go in the reverse order.
  FileDescriptor terminal;
  // The stop every wait watches; the signal watch posts into it.
  std::unique_ptr<StopSource> stop;
  std::unique_ptr<SignalWatch> signals;
  std::unique_ptr<Display> display;
  std::unique_ptr<KeySource> keys;
  ConsoleFlags flags;
};

// Sets the machine up. A terminal that cannot be set up is a start-up failure
// (raiseStartupFailure).
Machine openMachine();

}  // namespace quobex
