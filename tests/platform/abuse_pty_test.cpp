// The program on a pseudo-terminal under conditions a user meets: no
// controlling terminal, a storm of resize signals.
#include <filesystem>
#include <vector>

#include "platform/signal_watch.h"
#include "support/offer_key.h"
#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

TEST(AbusePtyTest, WithoutControllingTerminalTheStandardTerminalIsDrawnOn) {
  PtyOptions options;
  options.controllingTerminal = false;
  PtyProgram program(80, 25, nullptr, options);
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_TRUE(isRaw(program.modes()));
  expectEscapeEndsCleanly(program);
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
  expectEscapeEndsCleanly(program);
}

TEST(AbusePtyTest, ClosedTerminalEndsTheProgramWhileKeysComeFromAPipe) {
  const std::string noKeys;
  PtyOptions options;
  options.keepInputOpen = true;
  PtyProgram program(80, 25, &noKeys, options);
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
  PtyOptions options;
  options.outputToClosedPipe = true;
  PtyProgram program(80, 25, nullptr, options);
  ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(kFrameEnd));
  program.send("\x03");  // CTRL+C: a break
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

// A file size limit stops the report as a full disk does: the failure is
// reported, the terminal given back, no temporary file left.
TEST(AbusePtyTest, FileSizeLimitIsADiskFullFailure) {
  char pattern[] = "/tmp/quobex-abuse-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  {
    PtyOptions options;
    options.noFileGrowth = true;
    options.workingDirectory = directory;
    PtyProgram program(80, 25, nullptr, options);
    ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(kFrameEnd));
    program.send("Bob\r");
    ASSERT_TRUE(program.waitFor("Move to next field") && program.waitFor(kFrameEnd));
    program.send("\x1b[A\x1b[C\x1b[C\r");  // UP to the destination, File QUOBEX.TXT, ENTER
    ASSERT_TRUE(program.waitFor("Ready to Calculate"));
    program.send("y");
    ASSERT_TRUE(program.waitFor("Disk full"));
    ASSERT_TRUE(program.waitFor("Hit any key"));
    const int status =
        offerKeyUntilEnd([&] { program.send("x"); },
                         [&](std::chrono::milliseconds wait) { return program.waitForEnd(wait); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 61);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  }
  std::error_code error;
  EXPECT_TRUE(std::filesystem::is_empty(directory, error));
  std::filesystem::remove_all(directory, error);
}

// Signals the program does not act on still end it with the terminal given
// back, dying of the signal as it would have.
TEST(AbusePtyTest, OtherDeadlySignalsGiveTheTerminalBack) {
  for (const int number : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS}) {
    PtyProgram program(80, 25);
    ASSERT_TRUE(program.waitFor(kFrameEnd));
    program.signal(number);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFSIGNALED(status)) << number;
    EXPECT_EQ(WTERMSIG(status), number);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore())) << number;
  }
}

TEST(AbusePtyTest, StartedInTheBackgroundItRunsOnceInTheForeground) {
  PtyOptions options;
  options.startInBackground = true;
  PtyProgram program(80, 25, nullptr, options);
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_TRUE(isRaw(program.modes()));
  expectEscapeEndsCleanly(program);
}

}  // namespace
}  // namespace quobex
