#include "platform/terminal/lifecycle.h"

namespace quobex {

TerminalTransition transition(TerminalPhase phase, TerminalEvent event) {
  using Phase = TerminalPhase;
  using Step = TerminalStep;
  if (phase == Phase::Ended) return {Phase::Ended, Step::Nothing};
  switch (event) {
    case TerminalEvent::Start:
      if (phase == Phase::Waiting) return {Phase::Held, Step::TakeAndAsk};
      return {phase, Step::Nothing};
    case TerminalEvent::Stop:
      if (phase == Phase::Held) return {Phase::GivenBack, Step::GiveBack};
      return {phase, Step::Nothing};
    case TerminalEvent::Continue:
      // A stop that cannot be caught (SIGSTOP) gives no notice: the terminal
      // may have been changed meanwhile though the program still holds it.
      if (phase == Phase::Held) return {Phase::Held, Step::TakeAgain};
      if (phase == Phase::GivenBack) return {Phase::Held, Step::Take};
      return {phase, Step::Nothing};
    case TerminalEvent::Resize:
      if (phase == Phase::Held) return {Phase::Held, Step::Repaint};
      return {phase, Step::Nothing};  // measured when it is taken
    case TerminalEvent::Crash:
    case TerminalEvent::End:
      return {Phase::Ended, phase == Phase::Held ? Step::GiveBack : Step::Nothing};
  }
  return {phase, Step::Nothing};
}

}  // namespace quobex
