// Keys from redirected standard input: each byte is one key, taken as it
// stands; the end of the input ends the keys. Every key first looks at the
// stop source (no system call while nothing was posted), so a stop that came
// while the program was busy ends it at the next key even with keys typed
// ahead; the terminal's own signals are acted on while it waits.
#pragma once

#include <string>

#include "console/key_source.h"
#include "platform/system/stop.h"
#include "platform/terminal/lifecycle.h"

namespace quobex {

class StdinKeySource final : public KeySource {
 public:
  // `terminal`, when not -1, is the terminal the screen is drawn on: its
  // hang-up ends the program as SIGHUP does, even while the input stays
  // open. The key source is the stop source's other-signal handler while it
  // lives.
  StdinKeySource(int fd, StopSource& stop, TerminalHooks hooks, int terminal = -1);
  ~StdinKeySource() override;
  StdinKeySource(const StdinKeySource&) = delete;
  StdinKeySource& operator=(const StdinKeySource&) = delete;

  bool isRedirectedInput() const override { return true; }
  bool keyWaiting() override;
  // False at the end of the input and once a stop came.
  bool waitForKey() override;
  std::optional<KeyPair> takeKey() override;
  void discardWaiting() override;

 private:
  // Waits until the deadline for bytes, the end, or the terminal's hang-up.
  void fill(Deadline deadline);
  bool waiting() const { return next_ < buffer_.size(); }

  int fd_;
  StopSource& stop_;
  int terminal_;
  TerminalHooks hooks_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace quobex
