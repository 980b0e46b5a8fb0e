// The program on a pseudo-terminal under conditions a user meets: no
// controlling terminal, a storm of resize signals.
#include <vector>

#include "platform/pty_program.h"
#include "platform/signal_watch.h"

namespace quobex {
namespace {

TEST(AbusePtyTest, WithoutControllingTerminalTheStandardTerminalIsDrawnOn) {
  PtyProgram program(80, 25, nullptr, PtyOptions{.controllingTerminal = false});
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_TRUE(isRaw(program.modes()));
  program.send("\x1b");
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

TEST(AbusePtyTest, ResizesWaitingTogetherAreOneRepaint) {
  SignalWatch signals;
  ASSERT_TRUE(signals.ready());
  for (int i = 0; i < 50; ++i) ::raise(SIGWINCH);
  ::raise(SIGTERM);
  ::raise(SIGWINCH);
  EXPECT_EQ(signals.take(), (std::vector<int>{SIGWINCH, SIGTERM}));
}

TEST(AbusePtyTest, AfterAResizeStormTheProgramStillAnswers) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(kFrameEnd));
  for (int i = 0; i < 2000; ++i) program.signal(SIGWINCH);
  program.send("Zed\r");
  ASSERT_TRUE(program.waitFor("Move to next field"));
  program.send("\x1b");
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

TEST(AbusePtyTest, ClosedTerminalEndsTheProgramWhileKeysComeFromAPipe) {
  const std::string noKeys;
  PtyProgram program(80, 25, &noKeys, PtyOptions{.keepInputOpen = true});
  ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(kFrameEnd));
  program.closeTerminal();
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 129);
}

// The terminal's answers to a query would stay unread and reach the shell
// as typed text once the program ended.
TEST(AbusePtyTest, WithRedirectedKeysTheTerminalIsAskedNothing) {
  const std::string input = "\r\x1b";
  PtyProgram program(80, 25, &input);
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.output().find("QUOBEX"), std::string::npos);
  EXPECT_EQ(program.output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(program.output().find("\x1b[?u"), std::string::npos);
}

// The break's report goes to standard output; a pipe without a reader must
// not kill the program before it gave the terminal back.
TEST(AbusePtyTest, OutputToAPipeWithoutReaderStillGivesTheTerminalBack) {
  PtyProgram program(80, 25, nullptr, PtyOptions{.outputToClosedPipe = true});
  ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(kFrameEnd));
  program.send("\x03");  // CTRL+C: a break
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

}  // namespace
}  // namespace quobex
