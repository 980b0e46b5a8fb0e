// The program asked to stop from outside, with real signals to a real
// process: the signals its caller left ignored, a file size limit, a signal
// while the report is written, a terminal stop during a wait. The form and
// the command line keep the same promises.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace testing;  // the test support
namespace fs = std::filesystem;

// A fresh directory, removed with what it holds.
struct Scratch {
  Scratch() {
    char pattern[] = "/tmp/quobex-stop-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

// nohup and "trap '' HUP" leave a signal ignored for the program to keep:
// the form neither ends nor breaks on it.
TEST(StopPtyTest, EndingSignalsTheCallerIgnoredStayIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    PtyOptions options;
    options.ignoredSignals = {signal};
    PtyProgram program(80, 25, nullptr, options);
    ASSERT_TRUE(reachTheNamePrompt(program)) << signal;
    program.signal(signal);
    EXPECT_EQ(program.waitForEnd(300ms), -1) << signal;  // still running
    program.send("Bob\r");
    ASSERT_TRUE(program.waitFor("Move to next field")) << signal;  // and no break either
    expectEscapeEndsCleanly(program);
  }
}

TEST(StopPtyTest, TheCommandLineKeepsAnIgnoredHangUpIgnored) {
  const std::string rows = "users\n8\n";
  PtyOptions options;
  options.controllingTerminal = false;
  options.keepInputOpen = true;
  options.ignoredSignals = {SIGHUP};
  options.arguments = {"--batch", "-"};
  PtyProgram program(80, 25, &rows, options);
  ASSERT_EQ(program.waitForEnd(200ms), -1);  // waiting for more rows
  program.signal(SIGHUP);
  EXPECT_EQ(program.waitForEnd(300ms), -1);
  program.closeInput();
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.output().find("743.588"), std::string::npos);
}

// Standard output's reader gone: the command line ends quietly, as the
// default action of SIGPIPE would have ended it, though the signal itself
// is ignored so that the report's writes fail with their error instead.
TEST(StopPtyTest, TheCommandLineEndsQuietlyWhenItsOutputsReaderIsGone) {
  std::string rows = "users\n";
  for (int i = 0; i < 20000; ++i) rows += "8\n";
  PtyOptions options;
  options.controllingTerminal = false;
  options.outputToClosedPipe = true;
  options.arguments = {"--batch", "-"};
  PtyProgram program(80, 25, &rows, options);
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
  EXPECT_EQ(program.output().find("quobex:"), std::string::npos) << program.output();
}

// A file the program may not grow: the command line reports the full disk
// as the form does, and the old report stays as it was.
TEST(StopPtyTest, UnderAFileSizeLimitTheCommandLineReportIsDiskFull) {
  const Scratch scratch;
  const std::string old = "the previous report\r\n\f\r\n";
  std::ofstream(scratch.path / "r.txt", std::ios::binary) << old;
  PtyOptions options;
  options.controllingTerminal = false;
  options.noFileGrowth = true;
  options.workingDirectory = scratch.path;
  options.arguments = {"--report", "r.txt"};
  PtyProgram program(80, 25, nullptr, options);
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 61);
  EXPECT_NE(program.output().find("quobex: Disk full in module QUOBEX3  at address "),
            std::string::npos)
      << program.output();
  EXPECT_EQ(fileBytes(scratch.path / "r.txt"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1);
}

// A FIFO whose pipe is full: a report written there blocks until the test
// reads it, so a signal can be sent while the program writes.
class BlockedReport {
 public:
  explicit BlockedReport(const fs::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    filler_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, '#');
    while (::write(filler_, block.data(), block.size()) > 0) {
    }
  }
  ~BlockedReport() {
    ::close(reader_);
    ::close(filler_);
  }
  bool ready() const { return reader_ >= 0 && filler_ >= 0; }

  // Waits until the program has the FIFO open and sleeps in its write.
  bool waitUntilWriting(pid_t pid) {
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
      if (holdsTheFifo(pid) && sleepsInAPipeWrite(pid)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Lets the writing go on: the filler's end closed, the pipe drained.
  void drain() {
    ::close(filler_);
    filler_ = -1;
    char buffer[65536];
    while (::read(reader_, buffer, sizeof buffer) > 0) {
    }
  }

 private:
  bool holdsTheFifo(pid_t pid) const {
    std::error_code error;
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      if (fs::read_symlink(entry.path(), error) == path_) return true;
    }
    return false;
  }
  // The kernel function it sleeps in ("pipe_write", "anon_pipe_write").
  static bool sleepsInAPipeWrite(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string name;
    std::getline(wchan, name);
    return name.find("pipe_write") != std::string::npos;
  }

  fs::path path_;
  int reader_ = -1;
  int filler_ = -1;
};

// With the keys redirected they are all there at once: a stop asked for
// while the report is written must not wait behind them, nor be lost when
// the command line finishes its report.
TEST(StopPtyTest, ASignalWhileTheReportIsWrittenEndsWithItsStatus) {
  struct FrontEnd {
    const char* name;
    std::vector<std::string> arguments;
    const char* fileName;
  };
  // The name, down to the destination, "File QUOBEX.TXT", ENTER, "y", a key
  // after the result, ESCAPE: without the stop the program ends with 0.
  const std::string keys = "Ada\rPPPPPPPMM\ry \x1b";
  const FrontEnd frontEnds[] = {
      {"the form", {}, "QUOBEX.TXT"},
      {"the command line", {"--report", "fifo"}, "fifo"},
  };
  for (const FrontEnd& frontEnd : frontEnds) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(frontEnd.name) + ", signal " + std::to_string(signal));
      const Scratch scratch;
      BlockedReport report(scratch.path / frontEnd.fileName);
      ASSERT_TRUE(report.ready());
      PtyOptions options;
      options.workingDirectory = scratch.path;
      options.arguments = frontEnd.arguments;
      options.controllingTerminal = frontEnd.arguments.empty();
      PtyProgram program(80, 25, &keys, options);
      ASSERT_TRUE(report.waitUntilWriting(program.pid()));
      program.signal(signal);
      int status = -1;
      const auto deadline = Clock::now() + kDeadline;
      while (status == -1 && Clock::now() < deadline) {
        report.drain();
        status = program.waitForEnd(20ms);
      }
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    }
  }
}

// A terminal stop while the program waits (here for redirected keys) is
// acted on at once: the terminal given back, the process stopped; the
// continue takes the terminal again and repaints.
TEST(StopPtyTest, ATerminalStopDuringAWaitIsActedOnAtOnce) {
  const std::string noKeys;
  PtyOptions options;
  options.keepInputOpen = true;
  PtyProgram program(80, 25, &noKeys, options);
  ASSERT_TRUE(reachTheNamePrompt(program));
  program.signal(SIGTSTP);
  ASSERT_TRUE(program.waitForStopped(true));
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.waitForStopped(false));
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  EXPECT_FALSE(sameModes(program.modes(), program.modesBefore()));  // the program's modes again
  program.closeInput();  // the input ends while the name is asked for
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 62);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

}  // namespace
}  // namespace quobex
