// The signals the program acts on. Handlers only record: each signal number
// goes into a pipe that the key sources wait on beside the input, and the
// main code acts on it. Crash signals, and the other signals that would end
// the process, give the terminal back and re-raise.
// SIGPIPE and SIGXFSZ are ignored: such a write just fails.
#pragma once

#include <memory>
#include <vector>

#include "platform/system/stop.h"
#include "platform/terminal/lifecycle.h"
#include "platform/terminal/tty.h"

namespace quobex {

class SignalWatch {
 public:
  // Installs the handlers, which post into the stop source; false from
  // `ready()` when that failed.
  explicit SignalWatch(StopSource& stop);
  // With a stop source of its own.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ready() const { return ready_; }
  // Readable while signals wait to be taken.
  int fd() const { return stop_.fd(); }
  // The signals recorded since the last call, oldest first.
  std::vector<int> take();

 private:
  void installHandlers();

  std::unique_ptr<StopSource> ownStop_;
  StopSource& stop_;
  bool ready_ = false;
};

// Whether the signal ends the program (see setInterruptEndsProgram).
bool signalEndsProgram(int signal);

// SIGTSTP sent from outside: gives the terminal back and stops the process
// as the default action would. Once continued, the SIGCONT recorded then
// takes the terminal again.
void stopForTerminalStop(const TerminalHooks& hooks);

// What every key source does for a signal: SIGTERM and SIGHUP end the
// program through the end sequence; SIGWINCH, SIGTSTP and SIGCONT are the
// terminal's Resize, Stop and Continue. SIGINT is the caller's.
void actOnSignal(int signal, const TerminalHooks& hooks);

// Whether SIGINT ends the program (redirected input) or stands for the
// CTRL+BREAK key (keys from the terminal); SIGTERM and SIGHUP always end it.
void setInterruptEndsProgram(bool ends);
// The signal recorded so far that ends the program, 0 before any: for waits
// outside the key sources, which cannot watch the pipe (the print
// spooler's). A library wait that watches a "cancel" variable is given the
// address.
int* endingSignalFlag();
int endingSignal();

}  // namespace quobex
