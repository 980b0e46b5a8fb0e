// Keys from the terminal: the bytes it sends, decoded into key pairs, with
// the signals acted on between them. Waiting blocks in poll() on the
// terminal and the signal pipe; it never spins.
#pragma once

#include <chrono>
#include <deque>

#include "console/key_source.h"
#include "platform/key_decoder.h"
#include "platform/signal_watch.h"

namespace quobex {

class TerminalDisplay;

class TerminalKeySource final : public KeySource {
 public:
  // `display` may be null (keys only); otherwise it hears of resizes, stops
  // and the keyboard protocol's answer.
  TerminalKeySource(int fd, SignalWatch& signals, TerminalDisplay* display);

  // Decodes with these settings (ESC delay, character set, the entry's key
  // strings) instead of the built-in ones.
  void useDecoder(KeyDecoder decoder) { decoder_ = std::move(decoder); }

  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override;
  bool waitForKey() override;
  std::optional<KeyPair> takeKey() override;
  void discardWaiting() override;

 private:
  // Waits up to `timeoutMs` (-1: no limit) for input or a signal, then takes
  // in whatever came.
  void pump(int timeoutMs);
  void readTerminal();
  void decodeHeld();
  void actOnSignals();
  int quietMs() const;

  int fd_;
  SignalWatch& signals_;
  TerminalDisplay* display_;
  TerminalHooks hooks_;
  KeyDecoder decoder_;
  std::deque<KeyPair> keys_;
  std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace quobex
