/*
 * Turns the bytes of a descriptor into keys, one byte each, through a buffer that is refilled only
 * once it is used up. Waiting for a key loops over the refill until a byte, the end of input or a
 * stop; a pending stop wins over bytes already buffered.
 */
#include "platform/terminal/stdin_key_source.h"

#include <unistd.h>

#include <cerrno>

#include "console/key_reader.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/job_control.h"

namespace quobex {

StdinKeySource::StdinKeySource(int fd, StopSource& stop, TerminalHooks hooks, int terminal)
    : fd_(fd), stop_(stop), terminal_(terminal), hooks_(std::move(hooks)) {
  stop_.setOtherSignal([this](int signal) { actOnTerminalSignal(signal, hooks_, stop_); });
}

// The callback holds this object's address, so it is cleared before the object goes.
StdinKeySource::~StdinKeySource() { stop_.setOtherSignal({}); }

void StdinKeySource::fill(Deadline deadline) {
  if (waiting() || ended_) return;
  // No events are asked of the terminal: poll reports hangup and error regardless, so typing there
  // does not wake the wait.
  pollfd watched[2] = {{fd_, POLLIN, 0}, {terminal_, 0, 0}};
  if (!waitFor(std::span(watched, terminal_ >= 0 ? 2 : 1), stop_, deadline).ready()) return;
  if (terminal_ >= 0 && (watched[1].revents & (POLLHUP | POLLERR)) != 0) {
    stop_.post(SIGHUP);  // the terminal is gone
    return;
  }
  if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  char bytes[4096];
  const ssize_t n = sys::read(fd_, bytes, sizeof bytes);
  // Not the end of input: ended_ stays false and waitForKey tries again.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    ended_ = true;
    return;
  }
  buffer_.assign(bytes, static_cast<std::size_t>(n));
  next_ = 0;
}

bool StdinKeySource::keyWaiting() {
  if (stop_.take() != 0) return false;
  fill(WaitClock::now());
  return waiting() && stop_.take() == 0;
}

bool StdinKeySource::waitForKey() {
  for (;;) {
    if (stop_.take() != 0) return false;
    if (waiting()) return true;
    if (ended_) return false;
    fill(kNoDeadline);
  }
}

std::optional<KeyPair> StdinKeySource::takeKey() {
  if (!waitForKey()) return std::nullopt;
  return KeyPair{static_cast<std::uint8_t>(buffer_[next_++]), kRedirectedScan};
}

void StdinKeySource::discardWaiting() {
  buffer_.clear();
  next_ = 0;
}

}  // namespace quobex
