// The signals that ask the held terminal for something other than the end:
// SIGWINCH a repaint at the new size, SIGTSTP a stop (the terminal given
// back first, taken again once continued), SIGCONT the terminal taken again
// after a stop of any kind. The key sources hand them here from the stop
// source's other-signal handler, so they are acted on during any wait.
#pragma once

#include "platform/system/stop.h"
#include "platform/terminal/lifecycle.h"

namespace quobex {

// Acts on one such signal; any other is left alone.
void actOnTerminalSignal(int signal, const TerminalHooks& hooks, StopSource& stop);

}  // namespace quobex
