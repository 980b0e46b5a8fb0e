#include "platform/terminal/job_control.h"

#include "platform/system/signals.h"

namespace quobex {

namespace {

void tell(const TerminalHooks& hooks, TerminalEvent event) {
  if (hooks.event) hooks.event(event);
}

// SIGTSTP sent from outside: the terminal given back, then the process
// stopped as the default action would. The SIGCONT that continues it is
// posted and takes the terminal again; where the system discarded the stop
// (no shell could continue the process, as under "xterm -e") it is taken
// again at once.
void stopForTerminalStop(const TerminalHooks& hooks, StopSource& stop) {
  tell(hooks, TerminalEvent::Stop);
  if (!stopAsTerminalStop(stop)) tell(hooks, TerminalEvent::Continue);
}

}  // namespace

void actOnTerminalSignal(int signal, const TerminalHooks& hooks, StopSource& stop) {
  switch (signal) {
    case SIGWINCH:
      tell(hooks, TerminalEvent::Resize);
      break;
    case SIGTSTP:
      stopForTerminalStop(hooks, stop);
      break;
    case SIGCONT:
      tell(hooks, TerminalEvent::Continue);
      break;
    default:
      break;
  }
}

}  // namespace quobex
