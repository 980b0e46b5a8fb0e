// The terminal's life under the program, in one small state machine: the
// program takes the terminal at the start, gives it back when the process
// stops, takes it again when it continues, and gives it back for good at the
// end or in a crash. The display carries out the step each event asks for.
#pragma once

#include <functional>

#include "platform/terminal/control_string.h"

namespace quobex {

enum class TerminalEvent {
  Start,     // the program starts on the terminal
  Stop,      // the process is about to stop (SIGTSTP)
  Continue,  // the process continued (SIGCONT), after a stop of any kind
  Resize,    // the terminal changed its size (SIGWINCH)
  Crash,     // a signal that ends the process arrived
  End,       // the program ends
};

enum class TerminalPhase {
  Waiting,    // not taken yet
  Held,       // the program holds the terminal: raw mode, its own modes
  GivenBack,  // given back for a stop of the process
  Ended,      // given back for good
};

enum class TerminalStep {
  Nothing,
  TakeAndAsk,  // take the terminal and ask it what it can do
  Take,        // save the terminal's modes, set the program's, paint everything
  TakeAgain,   // set the program's modes again over whatever was set meanwhile,
               // paint everything
  Repaint,     // measure the terminal and paint everything
  GiveBack,    // run every recorded undo
};

struct TerminalTransition {
  TerminalPhase phase;
  TerminalStep step;
  friend bool operator==(const TerminalTransition&, const TerminalTransition&) = default;
};

// Where an event leads from a phase, and what has to be done on the way.
TerminalTransition transition(TerminalPhase phase, TerminalEvent event);

// What the key sources pass on to the terminal display: the events the
// signals stand for, and what the terminal answered.
struct TerminalHooks {
  std::function<void(TerminalEvent)> event;
  std::function<void()> keyboardProtocolAnswered;
  std::function<void(int)> cursorStyleAnswered;  // DECSCUSR style in force at start
  // False while the screen cannot be shown (the terminal is too small): the
  // keys typed then act unseen, so they are dropped.
  std::function<bool()> screenShown;
  // Any other control string the terminal sent (the answer to a query).
  std::function<void(const ControlString&)> controlStringReceived{};
};

}  // namespace quobex
