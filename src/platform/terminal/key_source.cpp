#include "platform/terminal/key_source.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/system_calls.h"

namespace quobex {

TerminalKeySource::TerminalKeySource(int fd, SignalWatch& signals, TerminalHooks hooks)
    : fd_(fd), signals_(signals), hooks_(std::move(hooks)) {}

int TerminalKeySource::quietMs() const {
  const auto quiet = std::chrono::steady_clock::now() - lastInput_;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count());
}

void TerminalKeySource::pump(int timeoutMs) {
  if (pendingEnd_) {
    const ProgramEnd end = *pendingEnd_;
    pendingEnd_.reset();
    throw end;
  }
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const int ready = sys::poll(fds, 2, timeoutMs);
  if (ready < 0 && errno != EINTR) stopOnSignal(SIGHUP);
  if (ready > 0) {
    if (fds[1].revents & POLLIN) actOnSignals();
    if (fds[0].revents & POLLIN) {
      readTerminal();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      stopOnSignal(SIGHUP);  // the terminal is gone
    }
  }
  decodeHeld();
}

void TerminalKeySource::readTerminal() {
  char buffer[4096];
  const ssize_t n = sys::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) stopOnSignal(SIGHUP);
  decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  lastInput_ = std::chrono::steady_clock::now();
  if (!screenShown()) typedUnseen_ = true;
}

bool TerminalKeySource::screenShown() const { return !hooks_.screenShown || hooks_.screenShown(); }

void TerminalKeySource::decodeHeld() {
  for (;;) {
    const Decoded decoded = decoder_.next(quietMs());
    switch (decoded.kind) {
      case Decoded::Kind::Key:
        acceptKey(decoded.key);
        break;
      case Decoded::Kind::KittyReply:
        if (hooks_.keyboardProtocolAnswered) hooks_.keyboardProtocolAnswered();
        break;
      case Decoded::Kind::CursorStyle:
        if (hooks_.cursorStyleAnswered) hooks_.cursorStyleAnswered(decoded.style);
        break;
      case Decoded::Kind::TerminalString:
        if (hooks_.terminalString) hooks_.terminalString(decoded.introducer, decoded.payload);
        break;
      case Decoded::Kind::DeviceAttributes:
        deviceAttributesSeen_ = true;
        break;
      case Decoded::Kind::NeedMore:
      case Decoded::Kind::Nothing:
        if (decoder_.held() == 0) typedUnseen_ = false;
        return;
    }
  }
}

// A key typed while the screen cannot be shown would act unseen: dropped.
// So is one typed then that settles later (a lone ESCAPE after its delay).
void TerminalKeySource::acceptKey(KeyPair key) {
  if (typedUnseen_ || !screenShown()) return;
  keys_.push_back(key);
}

// SIGINT from outside stands for CTRL+BREAK, also while the screen cannot be
// shown; SIGTERM and SIGHUP end the
// program through the end sequence.
void TerminalKeySource::actOnSignals() {
  for (const int signal : signals_.take()) {
    if (signal == SIGINT) {
      keys_.push_back(kCtrlBreak);
    } else {
      actOnSignal(signal, hooks_);
    }
  }
}

void TerminalKeySource::awaitDeviceAttributes(Deadline deadline) {
  while (!deviceAttributesSeen_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now());
    if (left.count() <= 0) return;
    pump(static_cast<int>(left.count()));
  }
}

bool TerminalKeySource::keyWaiting() {
  pump(0);
  return !keys_.empty();
}

bool TerminalKeySource::waitForKey() {
  pump(0);
  while (keys_.empty()) {
    // A held ESC is settled once the input has been quiet for the timeout.
    const int timeout =
        decoder_.held() > 0 ? std::max(0, decoder_.escapeDelayMs() - quietMs()) + 1 : -1;
    pump(timeout);
  }
  return true;
}

std::optional<KeyPair> TerminalKeySource::takeKey() {
  waitForKey();
  const KeyPair key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeySource::discardWaiting() {
  try {
    pump(0);
  } catch (const ProgramEnd& end) {
    pendingEnd_ = end;
  }
  keys_.clear();
}

}  // namespace quobex
