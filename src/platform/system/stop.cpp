#include "platform/system/stop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/system_calls.h"

namespace quobex {

StopSource::StopSource() {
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
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd_ >= 0) (void)!::write(writeEnd_, &number, 1);
  errno = saved;
}

int StopSource::take() {
  unsigned char buffer[64];
  for (;;) {
    const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const int signal = buffer[i];
      if (endsProgram_ && endsProgram_(signal)) {
        if (stopSignal_ == 0) stopSignal_ = signal;
      } else if (otherSignal_ && stopSignal_ == 0) {
        otherSignal_(signal);
      }
    }
  }
  return stopSignal_;
}

namespace {

int millisecondsUntil(Deadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
}

}  // namespace

WaitResult waitFor(int fd, short events, StopSource& stop, Deadline deadline) {
  for (;;) {
    if (const int signal = stop.take(); signal != 0) return {WaitEnd::Stopped, signal};
    pollfd watched[3] = {{stop.fd(), POLLIN, 0}, {stop.hangUpWatch(), 0, 0}, {fd, events, 0}};
    const nfds_t count = fd >= 0 ? 3 : 2;
    const int timeout = millisecondsUntil(deadline);
    const int n = sys::poll(watched, count, timeout);
    if (n < 0 && errno != EINTR) return {WaitEnd::Ready, 0};  // the caller's own call reports it
    if (n > 0 && (watched[0].revents & POLLIN) != 0) continue;
    if (n > 0 && watched[1].revents != 0) {
      stop.setHangUpWatch(-1);
      stop.post(SIGHUP);
      continue;
    }
    if (n > 0 && count == 3 && watched[2].revents != 0) return {WaitEnd::Ready, 0};
    if (n == 0 && timeout >= 0 && WaitClock::now() >= deadline) {
      return {WaitEnd::DeadlinePassed, 0};
    }
  }
}

WaitResult pauseFor(std::chrono::milliseconds length, StopSource& stop) {
  return waitFor(-1, 0, stop, WaitClock::now() + length);
}

}  // namespace quobex
