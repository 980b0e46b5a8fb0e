// A wait ends with the stop when the descriptor the stop source watches for
// a hang-up (the terminal) hangs up, as on SIGHUP.
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/system/stop.h"

namespace quobex {
namespace {

TEST(StopHangUp, TerminalThatHangsUpStopsTheWaitAsSighup) {
  int master = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  StopSource stop;
  stop.setEndsProgram([](int signal) { return signal == SIGHUP; });
  stop.setHangUpWatch(terminal);
  // Still there: the pause runs its length.
  EXPECT_TRUE(pauseFor(std::chrono::milliseconds(20), stop).deadlinePassed());
  ::close(master);
  const auto started = std::chrono::steady_clock::now();
  const WaitResult wait = pauseFor(std::chrono::seconds(10), stop);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_TRUE(wait.stopped());
  EXPECT_EQ(wait.signal, SIGHUP);
  EXPECT_EQ(stop.stopSignal(), SIGHUP);
  ::close(terminal);
}

}  // namespace
}  // namespace quobex
