// Keys from the terminal: the bytes it sends, decoded into key pairs. Every
// wait blocks in poll() on the terminal and the stop source, with the
// deadline of a held ESC where there is one; it never spins. The signals
// that are no stop are acted on during the wait: SIGINT from outside is
// CTRL+BREAK, the terminal's own signals go to the hooks.
#pragma once

#include <deque>
#include <optional>

#include "console/key_source.h"
#include "platform/system/stop.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/lifecycle.h"

namespace quobex {

class TerminalKeySource final : public KeySource {
 public:
  // The hooks hear of resizes, stops and the terminal's answers; empty
  // hooks: keys only. The key source is the stop source's other-signal
  // handler while it lives.
  TerminalKeySource(int fd, StopSource& stop, TerminalHooks hooks = {});
  ~TerminalKeySource() override;
  TerminalKeySource(const TerminalKeySource&) = delete;
  TerminalKeySource& operator=(const TerminalKeySource&) = delete;

  // Decodes with these settings (ESC delay, character set, the entry's key
  // strings) instead of the built-in ones.
  void useDecoder(KeyDecoder decoder) { decoder_ = std::move(decoder); }

  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override;
  // False once a stop came, or the terminal is gone (posted as SIGHUP).
  bool waitForKey() override;
  std::optional<KeyPair> takeKey() override;
  void discardWaiting() override;

 private:
  // Waits for input until the deadline, then takes in whatever came.
  void pump(Deadline deadline);
  void readTerminal();
  void decodeHeld();
  void acceptKey(KeyPair key);
  bool screenShown() const;
  void actOnSignal(int signal);
  bool lookStands() const;
  int quietMs() const;

  int fd_;
  StopSource& stop_;
  TerminalHooks hooks_;
  // Bytes read while the screen could not be shown are still held.
  bool typedUnseen_ = false;
  KeyDecoder decoder_;
  std::deque<KeyPair> keys_;
  WaitClock::time_point lastInput_;
  // When a look at the terminal last found nothing more to read.
  WaitClock::time_point lookedEmpty_;
};

}  // namespace quobex
