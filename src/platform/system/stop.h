// The one stop that every wait of the program watches, and how a wait ends.
//
// Signal handlers only post the signal number here (a byte into a pipe).
// A wait watches the pipe beside what it waits for: a signal that ends the
// program ends the wait with "stopped by signal n"; the others (a resize, a
// terminal stop or continue) are acted on by the handler the front end set,
// and the wait goes on. Only each front end's top level turns a stop into
// the program's end (the form) or an exit status (the command line).
#pragma once

#include <chrono>
#include <functional>

namespace quobex {

using WaitClock = std::chrono::steady_clock;
using Deadline = WaitClock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

enum class WaitEnd { Ready, Stopped, DeadlinePassed };

struct WaitResult {
  WaitEnd end = WaitEnd::Ready;
  int signal = 0;  // Stopped: the signal that ended the wait

  bool ready() const { return end == WaitEnd::Ready; }
  bool stopped() const { return end == WaitEnd::Stopped; }
  bool deadlinePassed() const { return end == WaitEnd::DeadlinePassed; }
};

class StopSource {
 public:
  // Which signals end the program, and what is done with the others.
  using EndsProgram = std::function<bool(int signal)>;
  using OtherSignal = std::function<void(int signal)>;

  StopSource();
  ~StopSource();
  StopSource(const StopSource&) = delete;
  StopSource& operator=(const StopSource&) = delete;

  // False when the pipe could not be made.
  bool ready() const { return readEnd_ >= 0; }
  // Readable while posted signals wait to be taken.
  int fd() const { return readEnd_; }

  // Records a signal: safe in a signal handler. Tests post here to stop the
  // program as a signal would.
  void post(int signal) noexcept;

  // A descriptor whose hang-up stops as SIGHUP does (the terminal): every
  // wait watches it beside the pipe. -1: none.
  void setHangUpWatch(int fd) { hangUpWatch_ = fd; }
  int hangUpWatch() const { return hangUpWatch_; }

  void setEndsProgram(EndsProgram endsProgram) { endsProgram_ = std::move(endsProgram); }
  void setOtherSignal(OtherSignal otherSignal) { otherSignal_ = std::move(otherSignal); }

  // Takes the posted signals: the first that ends the program becomes the
  // stop; each other one goes to the other-signal handler. Returns the stop
  // signal, 0 while there is none.
  int take();
  // The stop signal taken so far, 0 before any.
  int stopSignal() const { return stopSignal_; }

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
  int stopSignal_ = 0;
  int hangUpWatch_ = -1;
  EndsProgram endsProgram_;
  OtherSignal otherSignal_;
};

// Waits until `fd` shows one of `events` (POLLIN, POLLOUT), the stop, or the
// deadline, whichever comes first; an fd of -1 waits for the stop or the
// deadline only (a pause). A stop taken before the call ends it at once.
WaitResult waitFor(int fd, short events, StopSource& stop, Deadline deadline);

// A pause that a stop ends early.
WaitResult pauseFor(std::chrono::milliseconds length, StopSource& stop);

}  // namespace quobex
