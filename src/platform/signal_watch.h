// The signals the program acts on. Handlers only record: each signal number
// goes into a pipe that the key sources wait on beside the input, and the
// main code acts on it. Crash signals, and the other signals that would end
// the process, give the terminal back and re-raise.
// SIGPIPE and SIGXFSZ are ignored: such a write just fails.
#pragma once

#include <functional>
#include <vector>

#include "platform/tty.h"

namespace quobex {

class SignalWatch {
 public:
  // Installs the handlers; false from `ready()` when that failed.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  bool ready() const { return ready_; }
  // Readable while signals wait to be taken.
  int fd() const { return readEnd_.get(); }
  // The signals recorded since the last call, oldest first.
  std::vector<int> take();

 private:
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  bool ready_ = false;
};

// What the key sources do about the terminal when a signal asks for it.
struct TerminalHooks {
  std::function<void()> resized;   // SIGWINCH: measure again and repaint
  std::function<void()> giveBack;  // before the process stops
  std::function<void()> takeBack;  // after it continues: modes again, repaint
};

// SIGTSTP sent from outside: gives the terminal back, stops the process as
// the default action would, and takes the terminal again once continued.
void stopForTerminalStop(const TerminalHooks& hooks);

// What every key source does for a signal: SIGTERM and SIGHUP end the
// program through the end sequence, SIGWINCH repaints, SIGTSTP and SIGCONT
// give the terminal back and take it again. SIGINT is the caller's.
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
