// The signal dispositions while the program runs, in this process: what the
// handlers post, what the caller left ignored and stays so, and everything
// given back as it was found.
#include "platform/system/signals.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

using Handler = void (*)(int);

Handler handlerOf(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

void setHandler(int signal, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

void giveTheTerminalBack() {}

constexpr SignalPlan kFormPlan{true, giveTheTerminalBack};

// As nohup and "trap '' HUP" leave them: the program must not turn them back
// on, or a hang-up would end what the caller meant to survive it.
TEST(SignalDispositionsTest, SignalsTheCallerIgnoredStayIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGUSR1}) {
    setHandler(signal, SIG_IGN);
    {
      StopSource stop;
      const SignalDispositions signals(stop, kFormPlan);
      ASSERT_TRUE(signals.ready());
      EXPECT_TRUE(signals.keptIgnored(signal)) << signal;
      EXPECT_EQ(handlerOf(signal), SIG_IGN) << signal;
      ::raise(signal);
      EXPECT_EQ(stop.posts(signal), 0u) << signal;
      EXPECT_EQ(stop.take(), 0) << signal;
    }
    EXPECT_EQ(handlerOf(signal), SIG_IGN) << signal;
    setHandler(signal, SIG_DFL);
  }
}

TEST(SignalDispositionsTest, HandlersPostAndEverythingIsGivenBack) {
  const Handler segvBefore = handlerOf(SIGSEGV);  // a sanitizer may have its own
  {
    StopSource stop;
    const SignalDispositions signals(stop, kFormPlan);
    ASSERT_TRUE(signals.ready());
    EXPECT_FALSE(signals.keptIgnored(SIGTERM));
    ::raise(SIGWINCH);
    ::raise(SIGTERM);
    EXPECT_EQ(stop.posts(SIGWINCH), 1u);
    EXPECT_EQ(stop.take(), SIGTERM);
    // Writes that would kill the program fail with their error instead.
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);
    EXPECT_NE(handlerOf(SIGSEGV), segvBefore);
  }
  for (const int signal : {SIGTERM, SIGWINCH, SIGPIPE, SIGXFSZ}) {
    EXPECT_EQ(handlerOf(signal), SIG_DFL) << signal;
  }
  EXPECT_EQ(handlerOf(SIGSEGV), segvBefore);
}

// The command line holds no terminal: a stop is the shell's to act on, a
// crash leaves nothing to give back.
TEST(SignalDispositionsTest, TheCommandLineTakesOnlyTheEndingSignals) {
  const Handler segvBefore = handlerOf(SIGSEGV);
  StopSource stop;
  const SignalDispositions signals(stop, SignalPlan{});
  ASSERT_TRUE(signals.ready());
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    EXPECT_NE(handlerOf(signal), SIG_DFL) << signal;
  }
  EXPECT_EQ(handlerOf(SIGXFSZ), SIG_IGN);
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGWINCH), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGSEGV), segvBefore);
}

}  // namespace
}  // namespace quobex
