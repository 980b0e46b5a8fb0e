// The one stop that every wait of the program watches, and how a wait ends.
//
// Signal handlers only post the signal number here (a byte into a pipe and
// a flag). A wait watches the pipe beside what it waits for: a signal that
// ends the program ends the wait with "stopped by signal n"; the others (a
// resize, a terminal stop or continue, SIGINT where it stands for a key) go
// to the other-signal handler the front end set, at once, and the wait goes
// on. Only each front end's top level turns a stop into the program's end
// (the form) or an exit status (the command line).
#pragma once

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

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

  // SIGHUP, SIGINT, SIGQUIT and SIGTERM end the program until told otherwise.
  StopSource();
  ~StopSource();
  StopSource(const StopSource&) = delete;
  StopSource& operator=(const StopSource&) = delete;

  // False when the pipe could not be made.
  bool ready() const { return readEnd_ >= 0; }
  // Readable while posted signals wait to be taken.
  int fd() const { return readEnd_; }

  // Records a signal: safe in a signal handler. Tests post here to stop the
  // program as a signal would; the program posts SIGHUP itself when its
  // terminal is gone.
  void post(int signal) noexcept;
  // How often the signal was posted so far (taken or not).
  unsigned posts(int signal) const noexcept;

  // The signals for which `endsProgram` is true end the program (it is asked
  // once for every signal number, here).
  void setEndsProgram(const EndsProgram& endsProgram);
  // Whether one signal ends the program.
  void setEndsProgram(int signal, bool ends);
  bool endsProgram(int signal) const noexcept;
  void setOtherSignal(OtherSignal otherSignal) { otherSignal_ = std::move(otherSignal); }

  // A descriptor whose hang-up stops as SIGHUP does (the terminal): every
  // wait watches it beside the pipe, so that a wait for something else (the
  // print spooler) also ends when the terminal is gone. -1: none.
  void setHangUpWatch(int fd) { hangUpWatch_ = fd; }
  int hangUpWatch() const { return hangUpWatch_; }

  // Takes the posted signals: the first that ends the program becomes the
  // stop; each other one goes to the other-signal handler (resizes waiting
  // together as one). Returns the stop signal, 0 while there is none. Costs
  // no system call while nothing was posted.
  int take();
  // The stop signal taken so far, 0 before any.
  int stopSignal() const { return stopSignal_; }

  // Set as soon as a signal that ends the program is posted, before it is
  // taken: for a library's wait that watches a "cancel" variable.
  int* cancelFlag() { return &cancel_; }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
  static_assert(std::atomic<unsigned>::is_always_lock_free);
  static constexpr int kSignals = 65;

  int readEnd_ = -1;
  int writeEnd_ = -1;
  int stopSignal_ = 0;
  bool taking_ = false;
  std::atomic<bool> posted_{false};
  std::atomic<std::uint64_t> ending_{0};
  std::atomic<unsigned> posts_[kSignals] = {};
  int cancel_ = 0;
  int hangUpWatch_ = -1;
  OtherSignal otherSignal_;
};

// The stop's hang-up watch on a descriptor for as long as this lives: held
// beside the descriptor, given up before it is closed.
class HangUpWatch {
 public:
  HangUpWatch() = default;
  HangUpWatch(StopSource& stop, int fd) : stop_(&stop) { stop.setHangUpWatch(fd); }
  ~HangUpWatch() { release(); }
  HangUpWatch(HangUpWatch&& other) noexcept : stop_(std::exchange(other.stop_, nullptr)) {}
  HangUpWatch& operator=(HangUpWatch&& other) noexcept {
    if (this != &other) {
      release();
      stop_ = std::exchange(other.stop_, nullptr);
    }
    return *this;
  }

 private:
  void release() noexcept {
    if (stop_ != nullptr) stop_->setHangUpWatch(-1);
    stop_ = nullptr;
  }

  StopSource* stop_ = nullptr;
};

// Waits until `fd` shows one of `events` (POLLIN, POLLOUT) or a hang-up or
// error, the stop, or the deadline, whichever comes first; an fd of -1
// waits for the stop or the deadline only (a pause). A stop taken before the
// call ends it at once. A failing poll is Ready: the caller's own call on
// the descriptor then reports the failure.
WaitResult waitFor(int fd, short events, StopSource& stop, Deadline deadline);
// The same for several descriptors at once: Ready once any shows what it
// asks for (each one's `revents` then tells). At most four.
WaitResult waitFor(std::span<pollfd> watched, StopSource& stop, Deadline deadline);

// One round of that wait: also Ready, with no `revents` at all, once
// signals that are no stop came and were acted on, for a caller whose
// other-signal handler may have changed what it waits for (a key queued).
WaitResult waitForRound(std::span<pollfd> watched, StopSource& stop, Deadline deadline);

// A pause that a stop ends early.
WaitResult pauseFor(std::chrono::milliseconds length, StopSource& stop);

}  // namespace quobex
