// The program on a terminal of its own while it waits for a slow or silent
// spooler: a terminal stop is acted on at once and the continue resumes the
// wait, and a terminal that goes away ends the program at once.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/printer/cups_printer.h"
#include "support/pty_program.h"
#include "support/spooler_jobs.h"
#include "support/stalling_proxy.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtyProgram;

constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kRight = "\x1b[C";
// Well inside any wait, short of a loaded machine's delays.
constexpr auto kAtOnce = 1000ms;

class SpoolerWaitOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr || *server == '\0') GTEST_SKIP() << "no private print spooler";
    directory_ = fs::temp_directory_path() / ("quobex-pty-proxy-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
    proxy_ = std::make_unique<testing::StallingProxy>(server, directory_);
  }
  void TearDown() override {
    proxy_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // The program on the form, printing through the proxy once asked to.
  std::unique_ptr<PtyProgram> startProgram() {
    PtyOptions options;
    options.environment = {"CUPS_SERVER=" + proxy_->socket(), "LPDEST=quobex-save"};
    auto program = std::make_unique<PtyProgram>(80, 25, nullptr, options);
    EXPECT_TRUE(reachTheForm(*program));
    return program;
  }
  // To "Screen & Printer", ENTER and "y": the report goes to the spooler.
  void print(PtyProgram& program) {
    program.send(std::string(kUp) + std::string(kRight) + "\r");
    ASSERT_TRUE(program.waitForScreen("(y/n)"));
    program.send("y");
    ASSERT_TRUE(proxy_->triggered(testing::kDeadline)) << "the program never asked the spooler";
    ::poll(nullptr, 0, 200);  // well inside the wait
  }

  fs::path directory_;
  std::unique_ptr<testing::StallingProxy> proxy_;
};

// SIGTSTP while the spooler pauses inside an answer stops the program at
// once, the terminal given back; SIGCONT, sent while the spooler still
// pauses, takes the terminal again and the wait goes on, so the report is
// printed when the spooler answers.
TEST_F(SpoolerWaitOnATerminal, StopIsActedOnAtOnceAndTheContinueResumesTheWait) {
  const int last = testing::lastReportJob("quobex-save");
  proxy_->start("pause-head", testing::kTheFirstRequest, 2500ms);
  std::unique_ptr<PtyProgram> program = startProgram();
  print(*program);
  program->signal(SIGTSTP);
  EXPECT_TRUE(program->waitForStopped(true, kAtOnce))
      << "still running " << kAtOnce.count() << " ms after the stop";
  EXPECT_TRUE(testing::sameModes(program->modes(), program->modesBefore()));
  program->signal(SIGCONT);
  EXPECT_TRUE(program->waitForStopped(false, kAtOnce));
  // Printed once the spooler answers: a new job, no failure, and any key
  // returns to the form.
  const auto deadline = std::chrono::steady_clock::now() + kSpoolerBound + 2s;
  while (testing::lastReportJob("quobex-save") <= last &&
         std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 50);
  }
  ASSERT_GT(testing::lastReportJob("quobex-save"), last) << "nothing printed, the continue lost";
  EXPECT_TRUE(testing::isRaw(program->modes()));
  program->send(" ");
  ASSERT_TRUE(program->waitForScreen("Move to next field"));
  EXPECT_FALSE(program->waitForScreen("Device", 0ms)) << "a failure was shown";
  program->send("\x1b");
  const int status = program->waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The terminal closed while the spooler is silent: the program ends at once
// as on a hang-up, not when the wait ends with the spooler's failure.
TEST_F(SpoolerWaitOnATerminal, LostTerminalEndsTheWaitAtOnce) {
  proxy_->start("mute", testing::kTheFirstRequest);
  std::unique_ptr<PtyProgram> program = startProgram();
  print(*program);
  const auto closed = std::chrono::steady_clock::now();
  program->closeTerminal();
  const int status = program->waitForEnd(kSpoolerBound + 5s);
  const auto took = std::chrono::steady_clock::now() - closed;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
  EXPECT_LT(took, kAtOnce) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
}

}  // namespace
}  // namespace quobex
