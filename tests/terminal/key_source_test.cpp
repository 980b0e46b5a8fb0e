// The key sources over a pseudo-terminal and a pipe in this process: keys as
// they arrive, the ESCAPE timeout, signals turned into keys or stops, and the
// end of redirected input. Signals are posted to the stop source, as the
// handlers post them.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/key_reader.h"
#include "platform/system/stop.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/stdin_key_source.h"
#include "support/pseudo_terminal.h"

namespace quobex {
namespace {

termios rawModes() {
  termios raw{};
  ::cfmakeraw(&raw);
  return raw;
}

class TerminalKeys : public ::testing::Test {
 protected:
  void type(const std::string& bytes) {
    terminal_.type(bytes);
    ::usleep(20000);  // through the terminal's line discipline
  }

  const termios raw_ = rawModes();
  testing::PseudoTerminal terminal_{80, 25, &raw_};
  const int slave_ = terminal_.terminalSide();
  StopSource stop_;
};

TEST_F(TerminalKeys, KeysComeInTheOrderTypedAndNothingWaitsWithoutInput) {
  TerminalKeySource keys(slave_, stop_);
  EXPECT_FALSE(keys.keyWaiting());
  type("a\x1b[A\r");
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.takeKey(), (KeyPair{'a', 0}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{0, 72}));
  EXPECT_EQ(keys.takeKey()->character, 13);
  EXPECT_FALSE(keys.keyWaiting());
}

TEST_F(TerminalKeys, LoneEscapeComesAfterTheTimeoutWithoutSpinning) {
  TerminalKeySource keys(slave_, stop_);
  type("\x1b");
  EXPECT_FALSE(keys.keyWaiting());  // may still be the start of a sequence
  const auto started = std::chrono::steady_clock::now();
  const std::clock_t cpuBefore = std::clock();
  EXPECT_TRUE(keys.waitForKey());
  EXPECT_EQ(keys.takeKey()->character, 27);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_LT(waited, std::chrono::milliseconds(500));
  // The wait sleeps in poll(): far less CPU than wall time.
  EXPECT_LT(static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC, 0.02);
}

// SIGINT is CTRL+BREAK only where the front end says it is no stop.
TEST_F(TerminalKeys, InterruptIsControlBreakAndTerminateStopsTheKeys) {
  stop_.setEndsProgram(SIGINT, false);
  TerminalKeySource keys(slave_, stop_);
  stop_.post(SIGINT);
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.takeKey(), kCtrlBreak);
  type("a");
  stop_.post(SIGTERM);
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_EQ(keys.takeKey(), std::nullopt);
  EXPECT_EQ(stop_.stopSignal(), SIGTERM);
}

TEST_F(TerminalKeys, DiscardThrowsAwayWhatWaits) {
  TerminalKeySource keys(slave_, stop_);
  type("abc");
  keys.discardWaiting();
  EXPECT_FALSE(keys.keyWaiting());
  type("d");
  EXPECT_EQ(keys.takeKey(), (KeyPair{'d', 0}));
}

// The terminal's answers go to the hooks and are no keys; ALT+P, which
// starts the same way, stays a key.
TEST_F(TerminalKeys, TheTerminalsAnswersGoToTheHooks) {
  std::vector<int> styles;
  int protocolAnswers = 0;
  TerminalHooks hooks;
  hooks.cursorStyleAnswered = [&styles](int style) { styles.push_back(style); };
  hooks.keyboardProtocolAnswered = [&protocolAnswers] { ++protocolAnswers; };
  std::vector<ControlString> strings;
  hooks.controlStringReceived = [&strings](const ControlString& s) { strings.push_back(s); };
  TerminalKeySource keys(slave_, stop_, hooks);
  type("\x1b[?0u\x1bP1$r2 q\x1b\\\x1bP0$r\x1b\\\x1b]4;1;rgb:cdcd/0000/0000\x07\x1b[?62;22ca");
  EXPECT_EQ(keys.takeKey(), (KeyPair{'a', 0}));
  EXPECT_EQ(styles, std::vector<int>{2});
  EXPECT_EQ(protocolAnswers, 1);
  EXPECT_EQ(strings,
            (std::vector<ControlString>{{ControlStringKind::Dcs, "0$r"},
                                        {ControlStringKind::Osc, "4;1;rgb:cdcd/0000/0000"}}));
  type("\x1bP");
  EXPECT_EQ(keys.takeKey(), (KeyPair{0, 25}));  // ALT+SHIFT+P
}

// While the screen cannot be shown, typed keys are dropped; SIGINT from
// outside still comes as CTRL+BREAK.
TEST_F(TerminalKeys, KeysAreDroppedWhileTheScreenIsNotShown) {
  bool shown = false;
  TerminalHooks hooks;
  hooks.screenShown = [&shown] { return shown; };
  TerminalKeySource keys(slave_, stop_, hooks);
  type("\x1b[Cx\r");
  EXPECT_FALSE(keys.keyWaiting());
  stop_.setEndsProgram(SIGINT, false);
  stop_.post(SIGINT);
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.takeKey(), kCtrlBreak);
  // A lone ESCAPE typed unseen that settles once the screen is back is
  // still dropped.
  type("\x1b");
  EXPECT_FALSE(keys.keyWaiting());
  shown = true;
  ::usleep((kDefaultEscapeDelayMs + 20) * 1000);
  EXPECT_FALSE(keys.keyWaiting());
  type("y");
  EXPECT_EQ(keys.takeKey(), (KeyPair{'y', 0}));
}

// Discarding runs on the way to an end (the break's report): a SIGTERM then
// does not cut it short, and the next wait gives up at once.
TEST_F(TerminalKeys, AStopPostedWhileDiscardingEndsTheNextWait) {
  TerminalKeySource keys(slave_, stop_);
  type("abc");
  stop_.post(SIGTERM);
  keys.discardWaiting();
  type("d");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(stop_.stopSignal(), SIGTERM);
}

// A terminal that is gone (its other side closed) is a hang-up: the wait
// ends with SIGHUP as the stop.
TEST_F(TerminalKeys, ALostTerminalStopsTheKeysAsAHangUp) {
  TerminalKeySource keys(slave_, stop_);
  terminal_.closeMaster();
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_EQ(stop_.stopSignal(), SIGHUP);
}

// The terminal's own signals are acted on during the wait, which goes on:
// a resize repaints while the program still waits for its key.
TEST_F(TerminalKeys, AResizeDuringTheWaitGoesToTheHooksAndTheWaitGoesOn) {
  int resizes = 0;
  TerminalHooks hooks;
  hooks.event = [&](TerminalEvent event) {
    if (event != TerminalEvent::Resize) return;
    ++resizes;
    type("r");  // the repaint done, a key comes
  };
  TerminalKeySource keys(slave_, stop_, hooks);
  stop_.post(SIGWINCH);
  stop_.post(SIGWINCH);
  EXPECT_EQ(keys.takeKey(), (KeyPair{'r', 0}));
  EXPECT_EQ(resizes, 1);  // resizes waiting together: one repaint
}

TEST(StdinKeysTest, EachByteIsAKeyUntilTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  (void)!::write(ends[1], "\x1b\0A", 3);
  ::close(ends[1]);
  StopSource stop;
  StdinKeySource keys(ends[0], stop, TerminalHooks{});
  EXPECT_TRUE(keys.isRedirectedInput());
  EXPECT_EQ(keys.takeKey(), (KeyPair{27, kRedirectedScan}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{0, kRedirectedScan}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{'A', kRedirectedScan}));
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_EQ(keys.takeKey(), std::nullopt);
  ::close(ends[0]);
}

// Keys typed ahead do not outrun a stop: once one is posted (the program was
// busy meanwhile, writing its report) the next key is not given.
TEST(StdinKeysTest, AStopComesBeforeTheKeysTypedAhead) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    (void)!::write(ends[1], "\ry\x1b", 3);
    StopSource stop;
    StdinKeySource keys(ends[0], stop, TerminalHooks{});
    EXPECT_EQ(keys.takeKey(), (KeyPair{13, kRedirectedScan})) << signal;
    EXPECT_TRUE(keys.keyWaiting()) << signal;
    stop.post(signal);
    EXPECT_FALSE(keys.keyWaiting()) << signal;
    EXPECT_FALSE(keys.waitForKey()) << signal;
    EXPECT_EQ(keys.takeKey(), std::nullopt) << signal;
    EXPECT_EQ(stop.stopSignal(), signal);
    ::close(ends[0]);
    ::close(ends[1]);
  }
}

// The terminal the screen is drawn on hangs up: a stop by SIGHUP, though the
// input stays open.
TEST(StdinKeysTest, TheTerminalsHangUpStopsTheKeys) {
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  int master = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  StopSource stop;
  StdinKeySource keys(input[0], stop, TerminalHooks{}, terminal);
  ::close(master);
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_EQ(stop.stopSignal(), SIGHUP);
  ::close(terminal);
  ::close(input[0]);
  ::close(input[1]);
}

}  // namespace
}  // namespace quobex
