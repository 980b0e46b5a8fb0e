// The key sources over a pseudo-terminal and a pipe in this process: keys as
// they arrive, the ESCAPE timeout, signals turned into keys or ends, and the
// end of redirected input.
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
  SignalWatch signals_;
};

TEST_F(TerminalKeys, KeysComeInTheOrderTypedAndNothingWaitsWithoutInput) {
  TerminalKeySource keys(slave_, signals_);
  EXPECT_FALSE(keys.keyWaiting());
  type("a\x1b[A\r");
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.takeKey(), (KeyPair{'a', 0}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{0, 72}));
  EXPECT_EQ(keys.takeKey()->character, 13);
  EXPECT_FALSE(keys.keyWaiting());
}

TEST_F(TerminalKeys, LoneEscapeComesAfterTheTimeoutWithoutSpinning) {
  TerminalKeySource keys(slave_, signals_);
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

TEST_F(TerminalKeys, InterruptIsControlBreakAndTerminateEndsTheProgram) {
  TerminalKeySource keys(slave_, signals_);
  ::raise(SIGINT);
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.takeKey(), kCtrlBreak);
  ::raise(SIGTERM);
  try {
    keys.keyWaiting();
    ADD_FAILURE() << "SIGTERM did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Signal);
    EXPECT_EQ(exitStatusFor(end), 128 + SIGTERM);
  }
}

TEST_F(TerminalKeys, DiscardThrowsAwayWhatWaits) {
  TerminalKeySource keys(slave_, signals_);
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
  TerminalKeySource keys(slave_, signals_, hooks);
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
  TerminalKeySource keys(slave_, signals_, hooks);
  type("\x1b[Cx\r");
  EXPECT_FALSE(keys.keyWaiting());
  ::raise(SIGINT);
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
// does not cut it short, it ends the program at the next wait.
TEST_F(TerminalKeys, AnEndAskedForWhileDiscardingComesAtTheNextWait) {
  TerminalKeySource keys(slave_, signals_);
  type("abc");
  ::raise(SIGTERM);
  EXPECT_NO_THROW(keys.discardWaiting());
  try {
    keys.waitForKey();
    ADD_FAILURE() << "SIGTERM was lost";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Signal);
    EXPECT_EQ(end.signal, SIGTERM);
  }
}

TEST(StdinKeysTest, EachByteIsAKeyUntilTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  (void)!::write(ends[1], "\x1b\0A", 3);
  ::close(ends[1]);
  StdinKeySource keys(ends[0], nullptr, TerminalHooks{});
  EXPECT_TRUE(keys.isRedirectedInput());
  EXPECT_EQ(keys.takeKey(), (KeyPair{27, kRedirectedScan}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{0, kRedirectedScan}));
  EXPECT_EQ(keys.takeKey(), (KeyPair{'A', kRedirectedScan}));
  EXPECT_FALSE(keys.waitForKey());
  EXPECT_EQ(keys.takeKey(), std::nullopt);
  ::close(ends[0]);
}

}  // namespace
}  // namespace quobex
