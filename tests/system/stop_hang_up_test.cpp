// A wait ends with the stop when the descriptor the stop source watches for
// a hang-up (the terminal) hangs up, as on SIGHUP.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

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

// The holder sets the watch for as long as it lives, a moved-from one gives
// nothing up, and once the last holder is gone a descriptor that hangs up
// (or is closed and its number reused) no longer stops the waits.
TEST(StopHangUp, WatchIsGivenUpWithItsHolder) {
  int master = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  StopSource stop;
  {
    HangUpWatch first(stop, terminal);
    EXPECT_EQ(stop.hangUpWatch(), terminal);
    HangUpWatch second = std::move(first);
    EXPECT_EQ(stop.hangUpWatch(), terminal);
    HangUpWatch third;
    third = std::move(second);
    EXPECT_EQ(stop.hangUpWatch(), terminal);
  }
  EXPECT_EQ(stop.hangUpWatch(), -1);
  ::close(master);
  EXPECT_TRUE(pauseFor(std::chrono::milliseconds(20), stop).deadlinePassed());
  EXPECT_EQ(stop.stopSignal(), 0);
  EXPECT_EQ(stop.posts(SIGHUP), 0u);
  ::close(terminal);
}

// A wait for another descriptor also ends at the hang-up, before that
// descriptor shows anything.
TEST(StopHangUp, WaitForAnotherDescriptorEndsAtTheHangUp) {
  int master = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  StopSource stop;
  HangUpWatch watch(stop, terminal);
  EXPECT_TRUE(waitFor(ends[0], POLLIN, stop, WaitClock::now() + std::chrono::milliseconds(20))
                  .deadlinePassed());
  ::close(master);
  const WaitResult wait =
      waitFor(ends[0], POLLIN, stop, WaitClock::now() + std::chrono::seconds(10));
  EXPECT_TRUE(wait.stopped());
  EXPECT_EQ(wait.signal, SIGHUP);
  EXPECT_EQ(stop.posts(SIGHUP), 1u);
  ::close(ends[0]);
  ::close(ends[1]);
  ::close(terminal);
}

}  // namespace
}  // namespace quobex
