// Keys from the terminal: the bytes it sends, decoded into key pairs, with
// the signals acted on between them. Waiting blocks in poll() on the
// terminal and the signal pipe; it never spins.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "console/failure.h"
#include "console/key_source.h"
#include "platform/system/stop.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/signal_watch.h"

namespace quobex {

class TerminalKeySource final : public KeySource {
 public:
  // The hooks hear of resizes, stops and the terminal's answers; empty
  // hooks: keys only.
  TerminalKeySource(int fd, SignalWatch& signals, TerminalHooks hooks = {});

  // Decodes with these settings (ESC delay, character set, the entry's key
  // strings) instead of the built-in ones.
  void useDecoder(KeyDecoder decoder) { decoder_ = std::move(decoder); }

  // Reads until the terminal has answered the device attributes query (its
  // answer comes after those of the start-up questions before it) or the
  // deadline passes. Keys typed meanwhile wait to be taken.
  void awaitDeviceAttributes(Deadline deadline);

  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override;
  bool waitForKey() override;
  std::optional<KeyPair> takeKey() override;
  // Also keeps an end that a signal asks for meanwhile for the next wait:
  // discarding runs on the way to an end of its own, which goes on.
  void discardWaiting() override;

 private:
  // Waits up to `timeoutMs` (-1: no limit) for input or a signal, then takes
  // in whatever came.
  void pump(int timeoutMs);
  void readTerminal();
  void decodeHeld();
  void acceptKey(KeyPair key);
  bool screenShown() const;
  void actOnSignals();
  int quietMs() const;

  int fd_;
  SignalWatch& signals_;
  TerminalHooks hooks_;
  std::optional<ProgramEnd> pendingEnd_;
  // Bytes read while the screen could not be shown are still held.
  bool typedUnseen_ = false;
  bool deviceAttributesSeen_ = false;
  KeyDecoder decoder_;
  std::deque<KeyPair> keys_;
  std::chrono::steady_clock::time_point lastInput_;
};

}  // namespace quobex
