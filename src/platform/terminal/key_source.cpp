#include "platform/terminal/key_source.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system/system_calls.h"
#include "platform/terminal/job_control.h"

namespace quobex {

namespace {

// A look at the terminal that found nothing more to read stands this long:
// the program answers a key well within it, so asking the terminal again
// before the answer is drawn would only repeat what the read just told. A
// key typed meanwhile is read by the wait that follows the drawing.
constexpr auto kLookStands = std::chrono::milliseconds(1);

}  // namespace

TerminalKeySource::TerminalKeySource(int fd, StopSource& stop, TerminalHooks hooks)
    : fd_(fd), stop_(stop), hooks_(std::move(hooks)) {
  stop_.setOtherSignal([this](int signal) { actOnSignal(signal); });
}

TerminalKeySource::~TerminalKeySource() { stop_.setOtherSignal({}); }

int TerminalKeySource::quietMs() const {
  const auto quiet = WaitClock::now() - lastInput_;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count());
}

bool TerminalKeySource::lookStands() const { return WaitClock::now() - lookedEmpty_ < kLookStands; }

// One round of the wait: SIGINT may have queued its key meanwhile.
void TerminalKeySource::pump(Deadline deadline) {
  pollfd watched{fd_, POLLIN, 0};
  const WaitResult waited = waitForRound(std::span(&watched, 1), stop_, deadline);
  if (waited.ready() && watched.revents != 0) readTerminal();
  if (waited.deadlinePassed()) lookedEmpty_ = WaitClock::now();
  decodeHeld();
}

// A terminal that reads nothing, or fails, is gone: as a hang-up.
void TerminalKeySource::readTerminal() {
  char buffer[4096];
  const ssize_t n = sys::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    stop_.post(SIGHUP);
    return;
  }
  decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  lastInput_ = WaitClock::now();
  if (static_cast<std::size_t>(n) < sizeof buffer) lookedEmpty_ = lastInput_;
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
      case Decoded::Kind::ControlString:
        if (hooks_.controlStringReceived) hooks_.controlStringReceived(decoded.string);
        break;
      case Decoded::Kind::DeviceAttributes:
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
// shown.
void TerminalKeySource::actOnSignal(int signal) {
  if (signal == SIGINT) {
    keys_.push_back(kCtrlBreak);
  } else {
    actOnTerminalSignal(signal, hooks_, stop_);
  }
}

bool TerminalKeySource::keyWaiting() {
  if (stop_.take() != 0) return false;
  if (keys_.empty()) {
    if (lookStands()) {
      decodeHeld();
    } else {
      pump(WaitClock::now());
    }
  }
  return !keys_.empty() && stop_.take() == 0;
}

bool TerminalKeySource::waitForKey() {
  for (;;) {
    if (stop_.take() != 0) return false;
    if (!keys_.empty()) return true;
    // A held ESC is settled once the input has been quiet for the delay.
    const Deadline settled =
        decoder_.held() > 0 ? lastInput_ + std::chrono::milliseconds(decoder_.escapeDelayMs() + 1)
                            : kNoDeadline;
    pump(settled);
  }
}

std::optional<KeyPair> TerminalKeySource::takeKey() {
  if (!waitForKey()) return std::nullopt;
  const KeyPair key = keys_.front();
  keys_.pop_front();
  return key;
}

// Looks at the terminal whatever the last look found: what was typed before
// now is thrown away.
void TerminalKeySource::discardWaiting() {
  pump(WaitClock::now());
  keys_.clear();
}

}  // namespace quobex
