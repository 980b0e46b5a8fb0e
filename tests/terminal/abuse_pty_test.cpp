// The program on a pseudo-terminal under conditions a user meets: no
// controlling terminal, a start in the background, a terminal that cannot
// place the cursor, a storm of resize signals, a closed terminal.
#include <filesystem>
#include <optional>
#include <vector>

#include "support/child_process.h"
#include "support/offer_key.h"
#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// However the program is started on a terminal, it runs there in raw mode
// and gives the terminal back at the end.
TEST(AbusePtyTest, EveryWayOfStartingOnATerminalRunsAndEndsCleanly) {
  struct Case {
    const char* name;
    PtyOptions options;
  };
  PtyOptions noControllingTerminal;
  noControllingTerminal.controllingTerminal = false;  // drawn on standard input's terminal
  PtyOptions inBackground;
  inBackground.startInBackground = true;  // takes the terminal once in the foreground
  const Case cases[] = {{"no controlling terminal", noControllingTerminal},
                        {"started in the background", inBackground}};
  for (const Case& start : cases) {
    SCOPED_TRACE(start.name);
    PtyProgram program(80, 25, nullptr, start.options);
    ASSERT_TRUE(reachTheForm(program));
    EXPECT_TRUE(isRaw(program.modes()));
    expectEscapeEndsCleanly(program);
  }
}

// A terminal that cannot place the cursor would show escape sequences as
// text: one line says what is needed, and nothing else is sent. The line
// comes right below the shell's, with no empty line, and fits 80 columns
// whatever TERM holds; a control character in TERM does not reach the
// terminal.
TEST(AbusePtyTest, ATerminalThatCannotPlaceTheCursorIsRefusedInOneLine) {
  const std::optional<std::string> terms[] = {"dumb", std::nullopt, "no-such-terminal",
                                              "a-terminal-name-of-more-than-eighty-characters-"
                                              "which-nobody-would-ever-choose-for-a-terminal",
                                              "x\x1b[31m"};
  for (const auto& term : terms) {
    SCOPED_TRACE(term.value_or("TERM unset"));
    PtyOptions options;
    options.term = term;
    PtyProgram program(80, 25, nullptr, options);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(program.output().find("QUOBEX needs a terminal that can place the cursor"),
              std::string::npos)
        << program.output();
    EXPECT_EQ(program.output().find('\x1b'), std::string::npos);
    EXPECT_EQ(program.output().rfind("QUOBEX", 0), 0u) << program.output();
    const std::size_t end = program.output().find("\r\n");
    EXPECT_EQ(end + 2, program.output().size()) << program.output();
    EXPECT_LT(end, 80u) << program.output();
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  }
}

// Without any terminal the screen lives in memory: TERM does not matter.
TEST(AbusePtyTest, WithoutATerminalTermDoesNotMatter) {
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
  ChildSetup setup;  // a session of its own: no controlling terminal
  setup.input = input[0];
  setup.output = setup.errors = output[1];
  setup.environment = {"TERM=dumb"};
  ChildProcess child = ChildProcess::start({QUOBEX_BINARY}, setup);
  ASSERT_TRUE(child.started());
  ::close(input[0]);
  ::close(output[1]);
  (void)!::write(input[1], "\r\x1b", 2);
  ::close(input[1]);
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    printed.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output[0]);
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(printed.find("needs a terminal"), std::string::npos);
}

TEST(AbusePtyTest, AfterAResizeStormTheProgramStillAnswers) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheNamePrompt(program));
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
  ASSERT_TRUE(reachTheNamePrompt(program));
  program.closeTerminal();
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 129);
}

// The break's report goes to standard output; a pipe without a reader must
// not kill the program before it gave the terminal back.
TEST(AbusePtyTest, OutputToAPipeWithoutReaderStillGivesTheTerminalBack) {
  PtyOptions options;
  options.outputToClosedPipe = true;
  PtyProgram program(80, 25, nullptr, options);
  ASSERT_TRUE(reachTheNamePrompt(program));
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
    ASSERT_TRUE(reachTheNamePrompt(program));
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

}  // namespace
}  // namespace quobex
