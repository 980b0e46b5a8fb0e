#include "platform/terminal/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "console/failure.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/undo.h"

namespace quobex {

namespace {

constexpr int kRecordedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
// Crashes, and every other signal whose default action ends the process:
// the terminal is given back before the process dies of it.
constexpr int kCrashSignals[] = {SIGSEGV,   SIGABRT, SIGBUS,  SIGFPE,  SIGILL,   SIGQUIT,
                                 SIGTRAP,   SIGSYS,  SIGXCPU, SIGUSR1, SIGUSR2,  SIGALRM,
                                 SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// Where the handler posts the signals: null while there is none.
StopSource* volatile signalTarget = nullptr;
// Read by the handler: whether SIGINT ends the program.
volatile sig_atomic_t interruptEnds = 0;
// Counted by the handler: whether a stop was followed by a continue.
volatile sig_atomic_t continues = 0;
// Written by the handler, read between waits and by libcups' connect.
int endingSignalRecorded = 0;
static_assert(std::atomic_ref<int>::is_always_lock_free);

extern "C" void recordSignal(int signal) {
  const int saved = errno;
  if (StopSource* target = signalTarget) target->post(signal);
  if (signal == SIGCONT) continues = continues + 1;
  std::atomic_ref<int> ending(endingSignalRecorded);
  if (signalEndsProgram(signal) && ending.load() == 0) ending.store(signal);
  errno = saved;
}

extern "C" void crashSignal(int signal) {
  restoreTerminalAfterCrash();
  // The handler was reset on entry (SA_RESETHAND): the signal now takes its
  // default action once this handler returns.
  ::raise(signal);
}

bool install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

bool signalEndsProgram(int signal) {
  return signal == SIGTERM || signal == SIGHUP || (signal == SIGINT && interruptEnds != 0);
}

SignalWatch::SignalWatch(StopSource& stop) : stop_(stop) { installHandlers(); }

SignalWatch::SignalWatch() : ownStop_(std::make_unique<StopSource>()), stop_(*ownStop_) {
  installHandlers();
}

void SignalWatch::installHandlers() {
  if (!stop_.ready()) return;
  signalTarget = &stop_;
  ready_ = true;
  for (const int signal : kRecordedSignals) ready_ = install(signal, recordSignal, 0) && ready_;
  for (const int signal : kCrashSignals) {
    ready_ = install(signal, crashSignal, SA_RESETHAND) && ready_;
  }
  // A write to a pipe without a reader (standard output) or beyond the file
  // size limit (the report) fails instead of killing the program before it
  // gives the terminal back.
  for (const int signal : kIgnoredSignals) ready_ = install(signal, SIG_IGN, 0) && ready_;
}

SignalWatch::~SignalWatch() {
  for (const int signal : kRecordedSignals) install(signal, SIG_DFL, 0);
  for (const int signal : kCrashSignals) install(signal, SIG_DFL, 0);
  for (const int signal : kIgnoredSignals) install(signal, SIG_DFL, 0);
  signalTarget = nullptr;
}

std::vector<int> SignalWatch::take() {
  std::vector<int> signals;
  unsigned char buffer[64];
  for (;;) {
    const ssize_t n = sys::read(stop_.fd(), buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // One repaint answers every resize recorded so far.
      if (buffer[i] == SIGWINCH &&
          std::find(signals.begin(), signals.end(), SIGWINCH) != signals.end())
        continue;
      signals.push_back(buffer[i]);
    }
  }
  return signals;
}

namespace {

void tell(const TerminalHooks& hooks, TerminalEvent event) {
  if (hooks.event) hooks.event(event);
}

}  // namespace

void stopForTerminalStop(const TerminalHooks& hooks) {
  tell(hooks, TerminalEvent::Stop);
  const sig_atomic_t continuesBefore = continues;
  install(SIGTSTP, SIG_DFL, 0);
  ::raise(SIGTSTP);
  // Continued here; the SIGCONT handler has recorded the continue. Where no
  // shell could continue the process (an orphaned process group, as under
  // "xterm -e") the system discarded the stop: take the terminal again now.
  install(SIGTSTP, recordSignal, 0);
  if (continues == continuesBefore) tell(hooks, TerminalEvent::Continue);
}

void actOnSignal(int signal, const TerminalHooks& hooks) {
  switch (signal) {
    case SIGTERM:
    case SIGHUP:
      stopOnSignal(signal);  // never returns: ends the program
    case SIGWINCH:
      tell(hooks, TerminalEvent::Resize);
      break;
    case SIGTSTP:
      stopForTerminalStop(hooks);
      break;
    case SIGCONT:
      tell(hooks, TerminalEvent::Continue);
      break;
    default:
      break;
  }
}

void setInterruptEndsProgram(bool ends) { interruptEnds = ends ? 1 : 0; }

int* endingSignalFlag() { return &endingSignalRecorded; }

int endingSignal() { return std::atomic_ref<int>(endingSignalRecorded).load(); }

}  // namespace quobex
