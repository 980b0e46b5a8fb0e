#include "platform/terminal/stdin_key_source.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "console/failure.h"
#include "console/key_reader.h"
#include "platform/system/system_calls.h"

namespace quobex {

StdinKeySource::StdinKeySource(int fd, SignalWatch* signals, TerminalHooks hooks, int terminal)
    : fd_(fd), signals_(signals), terminal_(terminal), hooks_(std::move(hooks)) {}

void StdinKeySource::fill(int timeoutMs) {
  if (waiting() || ended_) return;
  pollfd fds[3] = {
      {fd_, POLLIN, 0}, {signals_ ? signals_->fd() : -1, POLLIN, 0}, {terminal_, 0, 0}};
  const int ready = sys::poll(fds, 3, timeoutMs);
  if (ready <= 0) return;
  if (fds[1].revents & POLLIN) actOnSignals();
  if (fds[2].revents & (POLLHUP | POLLERR)) stopOnSignal(SIGHUP);  // the terminal is gone
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return;
  char bytes[4096];
  const ssize_t n = sys::read(fd_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    ended_ = true;
    return;
  }
  buffer_.assign(bytes, static_cast<std::size_t>(n));
  next_ = 0;
}

// With redirected input SIGINT is no key: it ends the program like SIGTERM.
void StdinKeySource::actOnSignals() {
  for (const int signal : signals_->take()) {
    if (signal == SIGINT) stopOnSignal(signal);
    actOnSignal(signal, hooks_);
  }
}

bool StdinKeySource::keyWaiting() {
  fill(0);
  return waiting();
}

bool StdinKeySource::waitForKey() {
  while (!waiting() && !ended_) fill(-1);
  return waiting();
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
