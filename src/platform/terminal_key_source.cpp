/*
 * Turns terminal bytes and signals into one queue of keys. Asking for keys goes through pump(),
 * which polls both descriptors, acts on signals, feeds new bytes to decoder_ and then moves the
 * keys it can settle into keys_. The time since lastInput_ lets the decoder tell a lone ESC from
 * the start of a sequence.
 */
#include "platform/terminal_key_source.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/failure.h"
#include "platform/terminal_display.h"

namespace quobex {

TerminalKeySource::TerminalKeySource(int fd, SignalWatch& signals, TerminalDisplay* display)
    : fd_(fd), signals_(signals), display_(display) {
  // The hooks capture `this`, so the object must stay where it was built; without a display they
  // stay empty.
  if (display_) {
    hooks_.resized = [this] { display_->resized(); };
    hooks_.giveBack = [this] { display_->suspend(); };
    hooks_.takeBack = [this] { display_->resume(); };
  }
}

int TerminalKeySource::quietMs() const {
  const auto quiet = std::chrono::steady_clock::now() - lastInput_;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count());
}

void TerminalKeySource::pump(int timeoutMs) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0 && errno != EINTR) stopOnSignal(SIGHUP);
  if (ready > 0) {
    // Handled before the bytes, so a CTRL+BREAK from a signal queues ahead of keys read in the
    // same round.
    if (fds[1].revents & POLLIN) actOnSignals();
    if (fds[0].revents & POLLIN) {
      readTerminal();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      stopOnSignal(SIGHUP);  // the terminal is gone
    }
  }
  // Runs after a timeout too: no bytes came, but the longer quiet can settle a held ESC.
  decodeHeld();
}

void TerminalKeySource::readTerminal() {
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) stopOnSignal(SIGHUP);
  decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  lastInput_ = std::chrono::steady_clock::now();
}

void TerminalKeySource::decodeHeld() {
  for (;;) {
    const Decoded decoded = decoder_.next(quietMs());
    switch (decoded.kind) {
      case Decoded::Kind::Key:
        keys_.push_back(decoded.key);
        break;
      case Decoded::Kind::KittyReply:
        if (display_) display_->keyboardProtocolAnswered();
        break;
      case Decoded::Kind::DeviceAttributes:
        break;
      case Decoded::Kind::NeedMore:
      case Decoded::Kind::Nothing:
        return;
    }
  }
}

// SIGINT from outside stands for CTRL+BREAK; SIGTERM and SIGHUP end the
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
    // With a delay of 50 ms and 20 ms already quiet this waits max(0, 30) + 1 = 31 ms; with
    // nothing held it waits without limit.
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
  // Takes in what has already arrived before clearing, or it would turn up as keys afterwards.
  pump(0);
  keys_.clear();
}

}  // namespace quobex
