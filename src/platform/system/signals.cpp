#include "platform/system/signals.h"

#include <algorithm>
#include <atomic>

namespace quobex {

namespace {

// Signals that ask the program to end; each becomes a stop.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// What a held terminal acts on: a resize, a stop, a continue.
constexpr int kJobControlSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Faults of the program itself: handled even where the caller ignored them.
constexpr int kFaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// The other signals whose default action ends the process.
constexpr int kOtherDeadlySignals[] = {SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                       SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// Read by the handlers.
std::atomic<StopSource*> postTo{nullptr};
std::atomic<void (*)()> lastStep{nullptr};
static_assert(std::atomic<StopSource*>::is_always_lock_free);

extern "C" void postSignal(int signal) {
  if (StopSource* stop = postTo.load()) stop->post(signal);
}

extern "C" void dieOfSignal(int signal) {
  if (void (*step)() = lastStep.load()) step();
  // The handler was reset on entry (SA_RESETHAND): the signal now takes its
  // default action once this handler returns.
  ::raise(signal);
}

}  // namespace

SignalDispositions::SignalDispositions(StopSource& stop, const SignalPlan& plan) {
  postTo.store(&stop);
  lastStep.store(plan.beforeDeath);
  // Room for every signal at once: one allocation, none left over.
  saved_.reserve(std::size(kEndingSignals) + 3 + std::size(kFaultSignals) +
                 std::size(kOtherDeadlySignals) + std::size(kIgnoredSignals));
  for (const int signal : kEndingSignals) install(signal, postSignal, 0, true);
  if (plan.jobControl) {
    install(SIGWINCH, postSignal, 0, true);
    install(SIGTSTP, postSignal, 0, true);
    // Ignoring SIGCONT never kept a process stopped: it is only the notice.
    install(SIGCONT, postSignal, 0, false);
  }
  if (plan.beforeDeath != nullptr) {
    for (const int signal : kFaultSignals) install(signal, dieOfSignal, SA_RESETHAND, false);
    for (const int signal : kOtherDeadlySignals) install(signal, dieOfSignal, SA_RESETHAND, true);
  }
  for (const int signal : kIgnoredSignals) install(signal, SIG_IGN, 0, false);
}

SignalDispositions::~SignalDispositions() {
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    ::sigaction(saved->signal, &saved->action, nullptr);
  }
  postTo.store(nullptr);
  lastStep.store(nullptr);
}

// One call a signal: the old disposition comes back with the new one's
// installation, and is put back where the caller had ignored the signal.
void SignalDispositions::install(int signal, void (*handler)(int), int flags, bool keepIgnored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  Saved saved{signal, {}};
  if (::sigaction(signal, &action, &saved.action) != 0) {
    ready_ = false;
    return;
  }
  saved_.push_back(saved);
  if (keepIgnored && saved.action.sa_handler == SIG_IGN) {
    ::sigaction(signal, &saved.action, nullptr);
    keptIgnored_.push_back(signal);
  }
}

bool SignalDispositions::keptIgnored(int signal) const {
  return std::find(keptIgnored_.begin(), keptIgnored_.end(), signal) != keptIgnored_.end();
}

bool stopAsTerminalStop(StopSource& stop) {
  const unsigned continuesBefore = stop.posts(SIGCONT);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction recorded {};
  ::sigaction(SIGTSTP, &byDefault, &recorded);
  ::raise(SIGTSTP);
  // Continued here, or never stopped.
  ::sigaction(SIGTSTP, &recorded, nullptr);
  return stop.posts(SIGCONT) != continuesBefore;
}

}  // namespace quobex
