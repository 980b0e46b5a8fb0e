// The program on a pseudo-terminal: raw mode while it runs, the terminal
// given back at every end (ESCAPE, SIGTERM, SIGHUP, a crash, a stop), the
// keyboard protocol switched on and off, the message of a small terminal.
#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

TEST(TerminalPtyTest, RawWhileRunningAndGivenBackAfterEscape) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_TRUE(isRaw(program.modes()));
  expectEscapeEndsCleanly(program);
  const std::string end = program.outputSinceWait();
  EXPECT_NE(end.find("\x1b[0 q"), std::string::npos);  // the terminal's own cursor shape
  EXPECT_NE(end.find("\x1b[0m"), std::string::npos);   // normal colours for the shell
}

TEST(TerminalPtyTest, TerminatingSignalsEndThroughTheEndSequence) {
  for (const int number : {SIGTERM, SIGHUP}) {
    PtyProgram program(80, 25);
    ASSERT_TRUE(program.waitFor(kFrameEnd));
    program.signal(number);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status)) << number;
    EXPECT_EQ(WEXITSTATUS(status), 128 + number);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore())) << number;
  }
}

TEST(TerminalPtyTest, CrashGivesTheTerminalBackAndDiesOfTheSignal) {
  for (const int number : {SIGSEGV, SIGABRT}) {
    PtyProgram program(80, 25);
    ASSERT_TRUE(program.waitFor(kFrameEnd));
    program.signal(number);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFSIGNALED(status)) << number;
    EXPECT_EQ(WTERMSIG(status), number);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore())) << number;
    EXPECT_NE(program.outputSinceWait().find("\x1b[0 q"), std::string::npos) << number;
  }
}

TEST(TerminalPtyTest, StopFromOutsideGivesTheTerminalBackAndContinueRepaints) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  program.signal(SIGTSTP);
  ASSERT_TRUE(program.waitForStopped(true));
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.waitForStopped(false));
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  EXPECT_TRUE(isRaw(program.modes()));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

// SIGINT from outside stands for CTRL+BREAK: while a line is typed it breaks.
TEST(TerminalPtyTest, InterruptFromOutsideIsControlBreak) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  if (!program.waitFor("customer's name", 1s)) GTEST_SKIP() << "no line is typed at the start";
  program.send("Bob");
  ASSERT_TRUE(program.waitFor("b"));
  program.signal(SIGINT);
  ASSERT_TRUE(program.waitForScreen("Bob*Break*"));
  ASSERT_TRUE(program.waitForScreen("Hit any key to return to system"));
  // Keys typed during the short pause after the prompt do not answer it.
  program.waitFor("never sent", 600ms);
  program.send("x");
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

TEST(TerminalPtyTest, KeyboardProtocolIsSwitchedOnWhenAnsweredAndOffAtTheEnd) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(program.waitFor("\x1b[?u\x1b[c"));
  program.send("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_NE(program.output().find("\x1b[>1u"), std::string::npos);
  program.send("\x1b[27u");  // ESCAPE as the protocol reports it
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.outputSinceWait().find("\x1b[<u"), std::string::npos);
}

TEST(TerminalPtyTest, WithoutTheProtocolTheQueryIsAllThatIsSent) {
  PtyProgram program(80, 25);
  program.send("\x1b[?62;22c");
  ASSERT_TRUE(reachTheForm(program));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
  EXPECT_EQ(program.output().find("\x1b[>1u"), std::string::npos);
  EXPECT_EQ(program.output().find("\x1b[<u"), std::string::npos);
}

TEST(TerminalPtyTest, SmallTerminalShowsAMessageUntilItIsLargeEnough) {
  PtyProgram program(60, 20);
  ASSERT_TRUE(program.waitFor("at least 80 columns and 25 rows"));
  EXPECT_EQ(program.output().find("BRENDAVIK"), std::string::npos);
  program.resize(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
}

TEST(TerminalPtyTest, RedirectedInputDrivesTheProgramWhileTheScreenIsDrawn) {
  // ENTER (the name, or the form's ENTER), then ESCAPE (the form's, or the
  // question's answer), then the end of the input.
  const std::string input = "\r\x1b";
  PtyProgram program(80, 25, &input);
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.output().find("QUOBEX"), std::string::npos);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

TEST(TerminalPtyTest, EndOfRedirectedInputEndsNormally) {
  const std::string input = "\r";
  PtyProgram program(80, 25, &input);
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quobex
