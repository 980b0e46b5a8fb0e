// Keys from redirected standard input: each byte is one key, taken as it
// stands; the end of the input ends the keys. Signals are acted on while it
// waits.
#pragma once

#include <string>

#include "console/key_source.h"
#include "platform/terminal/signal_watch.h"

namespace quobex {

class StdinKeySource final : public KeySource {
 public:
  // `signals` may be null (no handlers installed). `terminal`, when not -1,
  // is the terminal the screen is drawn on: its hang-up ends the program as
  // SIGHUP does, even while the input stays open.
  StdinKeySource(int fd, SignalWatch* signals, TerminalHooks hooks, int terminal = -1);

  bool isRedirectedInput() const override { return true; }
  bool keyWaiting() override;
  bool waitForKey() override;
  std::optional<KeyPair> takeKey() override;
  void discardWaiting() override;

 private:
  // Waits up to `timeoutMs` (-1: no limit) for bytes, the end or a signal.
  void fill(int timeoutMs);
  void actOnSignals();
  bool waiting() const { return next_ < buffer_.size(); }

  int fd_;
  SignalWatch* signals_;
  int terminal_;
  TerminalHooks hooks_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace quobex
