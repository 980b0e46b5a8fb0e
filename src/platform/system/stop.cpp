#include "platform/system/stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

constexpr std::uint64_t bitOf(int signal) {
  return signal > 0 && signal < 64 ? std::uint64_t{1} << signal : 0;
}

constexpr std::uint64_t kEndingAtFirst =
    bitOf(SIGHUP) | bitOf(SIGINT) | bitOf(SIGQUIT) | bitOf(SIGTERM);

}  // namespace

StopSource::StopSource() : ending_(kEndingAtFirst) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
}

StopSource::~StopSource() {
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

void StopSource::post(int signal) noexcept {
  if (signal <= 0 || signal >= kSignals) return;
  const int saved = errno;
  posts_[signal].fetch_add(1);
  if (endsProgram(signal)) std::atomic_ref<int>(cancel_).store(1);
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd_ >= 0) (void)!::write(writeEnd_, &number, 1);
  posted_.store(true);
  errno = saved;
}

unsigned StopSource::posts(int signal) const noexcept {
  return signal > 0 && signal < kSignals ? posts_[signal].load() : 0;
}

void StopSource::setEndsProgram(const EndsProgram& endsProgram) {
  std::uint64_t ending = 0;
  for (int signal = 1; signal < 64; ++signal) {
    if (endsProgram && endsProgram(signal)) ending |= bitOf(signal);
  }
  ending_.store(ending);
}

void StopSource::setEndsProgram(int signal, bool ends) {
  if (ends) {
    ending_.fetch_or(bitOf(signal));
  } else {
    ending_.fetch_and(~bitOf(signal));
  }
}

bool StopSource::endsProgram(int signal) const noexcept {
  return (ending_.load() & bitOf(signal)) != 0;
}

int StopSource::take() {
  // A handler acting on a signal may wait in turn: the signals posted
  // meanwhile are taken by the outer call.
  if (!posted_.load() || taking_) return stopSignal_;
  taking_ = true;
  posted_.store(false);
  unsigned char buffer[64];
  for (;;) {
    const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
    if (n <= 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bool resized = false;
    for (ssize_t i = 0; i < n; ++i) {
      const int signal = buffer[i];
      if (endsProgram(signal)) {
        if (stopSignal_ == 0) stopSignal_ = signal;
        continue;
      }
      if (signal == SIGWINCH && std::exchange(resized, true)) continue;
      if (otherSignal_ && stopSignal_ == 0) otherSignal_(signal);
    }
  }
  taking_ = false;
  return stopSignal_;
}

namespace {

int millisecondsUntil(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

constexpr std::size_t kMostWatched = 4;

}  // namespace

WaitResult waitForRound(std::span<pollfd> watched, StopSource& stop, Deadline deadline) {
  // The stop's pipe, its hang-up watch, then the caller's descriptors.
  constexpr std::size_t kFirst = 2;
  pollfd fds[kMostWatched + kFirst];
  const std::size_t count = std::min(watched.size(), kMostWatched);
  for (;;) {
    if (const int signal = stop.take(); signal != 0) return {WaitEnd::Stopped, signal};
    fds[0] = {stop.fd(), POLLIN, 0};
    fds[1] = {stop.hangUpWatch(), 0, 0};  // -1: left out by poll
    std::copy_n(watched.begin(), count, fds + kFirst);
    const int timeout = millisecondsUntil(deadline);
    const int n = sys::poll(fds, count + kFirst, timeout);
    // Interrupted by a signal's handler, which posted it: the round ends
    // once what was posted is taken.
    if (n < 0 && errno == EINTR) {
      if (const int signal = stop.take(); signal != 0) return {WaitEnd::Stopped, signal};
      for (std::size_t i = 0; i < count; ++i) watched[i].revents = 0;
      return {WaitEnd::Ready, 0};
    }
    // A poll that fails tells nothing: each descriptor is shown in error, so
    // that the caller's own call on it reports the failure; a pause ends.
    if (n < 0) {
      if (count == 0) return {WaitEnd::DeadlinePassed, 0};
      for (std::size_t i = 0; i < count; ++i) watched[i].revents = POLLERR;
      return {WaitEnd::Ready, 0};
    }
    for (std::size_t i = 0; i < count; ++i) watched[i].revents = fds[i + kFirst].revents;
    // The terminal is gone: a stop as on its SIGHUP, posted once.
    if (fds[1].revents != 0) {
      stop.setHangUpWatch(-1);
      stop.post(SIGHUP);
      if (const int signal = stop.take(); signal != 0) return {WaitEnd::Stopped, signal};
    }
    // A signal that came with the input goes first: it may be the stop.
    if ((fds[0].revents & POLLIN) != 0) {
      if (const int signal = stop.take(); signal != 0) return {WaitEnd::Stopped, signal};
      return {WaitEnd::Ready, 0};
    }
    if (n > 0) return {WaitEnd::Ready, 0};
    if (timeout >= 0 && WaitClock::now() >= deadline) return {WaitEnd::DeadlinePassed, 0};
  }
}

WaitResult waitFor(std::span<pollfd> watched, StopSource& stop, Deadline deadline) {
  for (;;) {
    const WaitResult round = waitForRound(watched, stop, deadline);
    if (!round.ready()) return round;
    for (const pollfd& fd : watched.first(std::min(watched.size(), kMostWatched))) {
      if (fd.revents != 0) return round;
    }
  }
}

WaitResult waitFor(int fd, short events, StopSource& stop, Deadline deadline) {
  pollfd watched{fd, events, 0};
  return waitFor(std::span(&watched, fd >= 0 ? 1 : 0), stop, deadline);
}

WaitResult pauseFor(std::chrono::milliseconds length, StopSource& stop) {
  return waitFor(-1, 0, stop, WaitClock::now() + length);
}

}  // namespace quobex
