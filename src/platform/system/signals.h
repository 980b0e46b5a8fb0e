// The process's signal dispositions while the program runs. Handlers only
// post the signal to the stop source. A signal the caller left ignored
// (nohup, "trap '' HUP", a background job's SIGINT) stays ignored. SIGPIPE
// and SIGXFSZ are ignored: a write to a pipe without a reader, or beyond the
// file size limit, fails with its error instead of killing the program.
// Crash signals, and the other signals that would end the process unseen,
// can run a last step (giving the terminal back) before the process dies of
// them as their default action has it.
#pragma once

#include <signal.h>

#include <vector>

#include "platform/system/stop.h"

namespace quobex {

struct SignalPlan {
  // SIGWINCH, SIGTSTP and SIGCONT are posted too: a terminal is held.
  bool jobControl = false;
  // Runs in the handler of a crash signal before the process dies of it;
  // async-signal-safe calls only. Null: those signals keep their disposition.
  void (*beforeDeath)() = nullptr;
};

class SignalDispositions {
 public:
  // Installs the handlers; the stop source outlives them.
  SignalDispositions(StopSource& stop, const SignalPlan& plan);
  // Gives every disposition back as it was found.
  ~SignalDispositions();
  SignalDispositions(const SignalDispositions&) = delete;
  SignalDispositions& operator=(const SignalDispositions&) = delete;

  // False when a handler could not be installed.
  bool ready() const { return ready_; }
  // Whether the caller had left the signal ignored (it stays so).
  bool keptIgnored(int signal) const;

 private:
  struct Saved {
    int signal;
    struct sigaction action;
  };
  void install(int signal, void (*handler)(int), int flags, bool keepIgnored);

  std::vector<Saved> saved_;
  std::vector<int> keptIgnored_;
  bool ready_ = true;
};

// Stops the process as SIGTSTP's default action does. True once it was
// continued by a SIGCONT (posted to the stop source meanwhile); false when
// the system discarded the stop at once, as it does where no shell could
// continue the process (an orphaned process group).
bool stopAsTerminalStop(StopSource& stop);

}  // namespace quobex
