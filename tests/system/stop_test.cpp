// The stop source and the waits that watch it: what a posted signal does,
// how a wait ends (ready, stopped by signal n, deadline passed), and that the
// signals that are no stop are acted on during the wait, which goes on.
#include "platform/system/stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace quobex {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    ::close(read);
    ::close(write);
  }
  int read = -1;
  int write = -1;
};

// Posts the signal from another thread once the wait has begun.
std::jthread postLater(StopSource& stop, int signal, std::chrono::milliseconds after) {
  return std::jthread([&stop, signal, after] {
    std::this_thread::sleep_for(after);
    stop.post(signal);
  });
}

TEST(StopSourceTest, TheFirstSignalThatEndsTheProgramIsTheStop) {
  StopSource stop;
  ASSERT_TRUE(stop.ready());
  std::vector<int> others;
  stop.setOtherSignal([&others](int signal) { others.push_back(signal); });
  EXPECT_EQ(stop.take(), 0);
  stop.post(SIGUSR1);
  stop.post(SIGTERM);
  stop.post(SIGHUP);
  stop.post(SIGUSR2);  // after the stop: the program is ending, nothing more is done
  EXPECT_EQ(stop.take(), SIGTERM);
  EXPECT_EQ(stop.take(), SIGTERM);
  EXPECT_EQ(stop.stopSignal(), SIGTERM);
  EXPECT_EQ(others, std::vector<int>{SIGUSR1});
}

TEST(StopSourceTest, WhichSignalsEndTheProgramIsTheFrontEndsChoice) {
  struct Case {
    const char* name;
    void (*choose)(StopSource&);
    int posted;
    int stop;
  };
  const Case cases[] = {
      {"hang-up, by default", [](StopSource&) {}, SIGHUP, SIGHUP},
      {"quit, by default", [](StopSource&) {}, SIGQUIT, SIGQUIT},
      {"interrupt, by default", [](StopSource&) {}, SIGINT, SIGINT},
      {"interrupt as a key", [](StopSource& s) { s.setEndsProgram(SIGINT, false); }, SIGINT, 0},
      {"a resize never", [](StopSource&) {}, SIGWINCH, 0},
      {"chosen by a rule",
       [](StopSource& s) { s.setEndsProgram([](int n) { return n == SIGUSR1; }); }, SIGUSR1,
       SIGUSR1},
      {"a rule replaces the defaults",
       [](StopSource& s) { s.setEndsProgram([](int n) { return n == SIGUSR1; }); }, SIGTERM, 0},
  };
  for (const Case& c : cases) {
    StopSource stop;
    c.choose(stop);
    stop.post(c.posted);
    EXPECT_EQ(stop.take(), c.stop) << c.name;
    EXPECT_EQ(*stop.cancelFlag(), c.stop != 0 ? 1 : 0) << c.name;
    EXPECT_EQ(stop.posts(c.posted), 1u) << c.name;
  }
}

// Resizes waiting together are one repaint; a resize after the stop is not
// acted on.
TEST(StopSourceTest, ResizesWaitingTogetherAreOneRepaint) {
  StopSource stop;
  int resizes = 0;
  stop.setOtherSignal([&resizes](int signal) { resizes += signal == SIGWINCH; });
  for (int i = 0; i < 50; ++i) stop.post(SIGWINCH);
  EXPECT_EQ(stop.take(), 0);
  EXPECT_EQ(resizes, 1);
  stop.post(SIGWINCH);
  stop.post(SIGTERM);
  stop.post(SIGWINCH);
  EXPECT_EQ(stop.take(), SIGTERM);
  EXPECT_EQ(resizes, 2);
}

TEST(WaitForTest, EndsWithWhatComesFirst) {
  struct Case {
    const char* name;
    bool dataWaiting;
    int postedBefore;
    int postedDuring;
    std::chrono::milliseconds deadline;
    WaitEnd end;
    int signal;
  };
  const Case cases[] = {
      {"input waiting", true, 0, 0, 10s, WaitEnd::Ready, 0},
      {"a stop taken before the wait", true, SIGTERM, 0, 10s, WaitEnd::Stopped, SIGTERM},
      {"a stop during the wait", false, 0, SIGHUP, 10s, WaitEnd::Stopped, SIGHUP},
      {"nothing before the deadline", false, 0, 0, 30ms, WaitEnd::DeadlinePassed, 0},
      {"a signal that is no stop", false, 0, SIGWINCH, 300ms, WaitEnd::DeadlinePassed, 0},
  };
  for (const Case& c : cases) {
    Pipe pipe;
    StopSource stop;
    if (c.dataWaiting) (void)!::write(pipe.write, "k", 1);
    if (c.postedBefore != 0) stop.post(c.postedBefore);
    const auto started = WaitClock::now();
    std::jthread poster;
    if (c.postedDuring != 0) poster = postLater(stop, c.postedDuring, 20ms);
    const WaitResult result = waitFor(pipe.read, POLLIN, stop, started + c.deadline);
    const auto waited = WaitClock::now() - started;
    EXPECT_EQ(result.end, c.end) << c.name;
    EXPECT_EQ(result.signal, c.signal) << c.name;
    if (c.end == WaitEnd::DeadlinePassed) {
      EXPECT_GE(waited, c.deadline) << c.name;
    } else {
      EXPECT_LT(waited, 5s) << c.name;  // at once, not at the deadline
    }
  }
}

// A terminal stop, a continue, a resize: the handler acts at once, while the
// wait still goes on for what it waits for.
TEST(WaitForTest, OtherSignalsAreActedOnAtOnceAndTheWaitGoesOn) {
  Pipe pipe;
  StopSource stop;
  std::vector<int> acted;
  WaitClock::time_point actedAt;
  stop.setOtherSignal([&](int signal) {
    acted.push_back(signal);
    actedAt = WaitClock::now();
    if (signal == SIGCONT) (void)!::write(pipe.write, "k", 1);
  });
  const auto started = WaitClock::now();
  std::jthread poster([&stop] {
    std::this_thread::sleep_for(20ms);
    stop.post(SIGTSTP);
    std::this_thread::sleep_for(200ms);
    stop.post(SIGCONT);
  });
  const WaitResult result = waitFor(pipe.read, POLLIN, stop, started + 10s);
  EXPECT_TRUE(result.ready());
  EXPECT_EQ(acted, (std::vector<int>{SIGTSTP, SIGCONT}));
  EXPECT_GE(WaitClock::now() - started, 200ms);  // the stop alone did not end it
  EXPECT_LT(actedAt - started, 5s);
}

// One round ends once a signal that is no stop was acted on: its handler
// may have given the caller what it waits for (a key queued).
TEST(WaitForTest, ARoundEndsAfterASignalThatIsNoStop) {
  Pipe pipe;
  StopSource stop;
  stop.setOtherSignal([](int) {});
  stop.setEndsProgram(SIGINT, false);
  const auto poster = postLater(stop, SIGINT, 20ms);
  pollfd watched{pipe.read, POLLIN, 0};
  const auto started = WaitClock::now();
  const WaitResult result = waitForRound(std::span(&watched, 1), stop, started + 10s);
  EXPECT_TRUE(result.ready());
  EXPECT_EQ(watched.revents, 0);
  EXPECT_LT(WaitClock::now() - started, 5s);
}

TEST(WaitForTest, SeveralDescriptorsTellWhichIsReady) {
  Pipe first;
  Pipe second;
  StopSource stop;
  (void)!::write(second.write, "k", 1);
  pollfd watched[2] = {{first.read, POLLIN, 0}, {second.read, POLLIN, 0}};
  EXPECT_TRUE(waitFor(watched, stop, WaitClock::now() + 10s).ready());
  EXPECT_EQ(watched[0].revents, 0);
  EXPECT_EQ(watched[1].revents, POLLIN);
  // A descriptor whose other end is gone is ready too: its hang-up tells.
  ::close(std::exchange(first.write, -1));
  EXPECT_TRUE(waitFor(std::span(watched, 1), stop, WaitClock::now() + 10s).ready());
  EXPECT_NE(watched[0].revents & POLLHUP, 0);
}

TEST(PauseForTest, LastsItsLengthUnlessStopped) {
  StopSource stop;
  auto started = WaitClock::now();
  EXPECT_TRUE(pauseFor(50ms, stop).deadlinePassed());
  EXPECT_GE(WaitClock::now() - started, 50ms);

  started = WaitClock::now();
  const auto poster = postLater(stop, SIGTERM, 20ms);
  const WaitResult result = pauseFor(10s, stop);
  EXPECT_TRUE(result.stopped());
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_LT(WaitClock::now() - started, 5s);
}

}  // namespace
}  // namespace quobex
