// The program against a spooler that stalls: a misbehaving proxy in front of
// the private spooler (quobex_ipp_proxy) goes mute, drops everything,
// closes, pauses inside an answer or dribbles its answers from a chosen IPP
// operation on. Every case is timed: the program prints through pauses,
// gives up within the bound with its failure, leaves no job waiting for its
// document, and a signal ends it at once. The margins are generous, the
// machine may be loaded.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/printer/cups_printer.h"
#include "support/spooler_jobs.h"
#include "support/stalling_proxy.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Child;
using testing::jobNumbers;
using testing::jobsLeftWaiting;
using testing::kJobFollowing;
using testing::kJobsCreation;
using testing::kTheDocument;
using testing::kTheFirstRequest;
using testing::lastReportJob;
using testing::readUntil;
using testing::spawn;
using testing::StallingProxy;
using testing::waitForExit;

// Past the name, up to the destination, one step to "Screen & Printer",
// ENTER, "y"; then any key and ESCAPE.
constexpr std::string_view kPrintKeys = "\rHM\ry \x1b";

class StallingSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr || *server == '\0') GTEST_SKIP() << "no private print spooler";
    directory_ = fs::temp_directory_path() / ("quobex-proxy-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
    proxy_ = std::make_unique<StallingProxy>(server, directory_);
  }
  void TearDown() override {
    proxy_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  void startProxy(const std::string& mode, const std::string& operations,
                  std::chrono::milliseconds delay = 0ms) {
    proxy_->start(mode, operations, delay);
  }
  void stopProxy() { proxy_->stop(); }
  bool proxyTriggered(std::chrono::milliseconds timeout) { return proxy_->triggered(timeout); }

  // Starts the program printing through the proxy, its keys all typed.
  Child startProgram() {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) return {};
    (void)!::write(keys[1], kPrintKeys.data(), kPrintKeys.size());
    ::close(keys[1]);
    const Child program =
        spawn({QUOBEX_BINARY}, {"CUPS_SERVER=" + proxy_->socket(), "LPDEST=quobex-save"}, keys[0]);
    ::close(keys[0]);
    return program;
  }

  fs::path directory_;
  std::unique_ptr<StallingProxy> proxy_;
};

struct StallCase {
  const char* name;
  const char* mode;
  const std::string& operations;
  std::chrono::milliseconds delay;  // of the pause, or after each dribbled byte
  int status;                       // the program's exit status
  const char* text;                 // what it reports, empty when nothing
  std::chrono::milliseconds least;  // the time it takes at least ...
  std::chrono::milliseconds most;   // ... and at most, margins included
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class StallingSpoolerCase : public StallingSpooler,
                            public ::testing::WithParamInterface<StallCase> {};

constexpr auto kBound = kSpoolerBound;
// Start-up and a loaded machine; a bound a second too long (the 6 s a wait
// for "100 Continue" once added) is outside it.
constexpr auto kLate = 800ms;
// A slow spooler's pause inside an answer, that the program waits out.
constexpr auto kPause = 1000ms;
// Between two bytes of a dribbled answer: less than any slice a wait could
// be cut into, so only a deadline over the whole answer ends it.
constexpr auto kDribble = 20ms;

const StallCase kStallCases[] = {
    // Mute from the first request: never a word from the spooler.
    {"MuteFromTheFirstRequest", "mute", kTheFirstRequest, 0ms, 68, "Device unavailable",
     kBound - 300ms, kBound + kLate},
    // The job exists, its document never reaches the spooler or is never
    // confirmed.
    {"DropFromTheDocument", "drop", kTheDocument, 0ms, 25, "Device fault", kBound - 300ms,
     kBound + kLate},
    {"MuteFromTheDocument", "mute", kTheDocument, 0ms, 25, "Device fault", kBound - 300ms,
     kBound + kLate},
    // A spooler that hangs up is given up at once, with no retry.
    {"CloseFromTheFirstRequest", "close", kTheFirstRequest, 0ms, 68, "Device unavailable", 0ms,
     2000ms},
    {"CloseFromTheDocument", "close", kTheDocument, 0ms, 25, "Device fault", 0ms, 2000ms},
    // A confirmed job whose state the spooler no longer tells: no fault
    // known, the program goes on after following it for its bound.
    {"DropFromGetJobAttributes", "drop", kJobFollowing, 0ms, 0, "", 0ms, kJobFollowBound + kLate},
    // A spooler that pauses inside an answer, in its head or in its IPP
    // message, is slow, not gone: the report is printed.
    {"PauseInTheHeadOfTheFirstAnswer", "pause-head", kTheFirstRequest, kPause, 0, "",
     kPause - 100ms, kBound},
    {"PauseInTheMessageOfTheFirstAnswer", "pause-body", kTheFirstRequest, kPause, 0, "",
     kPause - 100ms, kBound},
    {"PauseInTheMessageOfTheDocumentsAnswer", "pause-body", kTheDocument, kPause, 0, "",
     kPause - 100ms, kBound},
    // A spooler that dribbles its answers is given up at the bound however
    // steadily the bytes come, and no job is left waiting for its document.
    {"DribbleFromTheFirstRequest", "dribble", kTheFirstRequest, kDribble, 68, "Device unavailable",
     kBound - 300ms, kBound + kLate},
    {"DribbleFromTheJobsCreation", "dribble", kJobsCreation, kDribble, 25, "Device fault",
     kBound - 300ms, kBound + kLate},
};

TEST_P(StallingSpoolerCase, GivesUpWithinTheBoundWithItsFailure) {
  const StallCase& c = GetParam();
  const int last = lastReportJob("quobex-save");
  startProxy(c.mode, c.operations, c.delay);
  const auto started = Clock::now();
  Child program = startProgram();
  std::string output;
  if (*c.text != '\0') {
    EXPECT_TRUE(readUntil(program, output, c.text, c.most));
  }
  const int status = waitForExit(program, c.most + 20s);
  const auto took = Clock::now() - started;
  EXPECT_EQ(status, c.status) << output;
  EXPECT_GE(took, c.least);
  EXPECT_LE(took, c.most) << "measured "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                          << " ms";
  EXPECT_TRUE(proxyTriggered(0ms)) << "the program never asked for that operation";
  stopProxy();
  const std::vector<int> waiting = jobsLeftWaiting("quobex-save", last);
  EXPECT_TRUE(waiting.empty()) << "left waiting for their document:" << jobNumbers(waiting);
  if (c.status == 0) {
    EXPECT_GT(lastReportJob("quobex-save"), last) << "no job was printed";
  }
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallingSpoolerCase, ::testing::ValuesIn(kStallCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  const char* mode;
  const std::string& operations;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalWhileStalled : public StallingSpooler,
                           public ::testing::WithParamInterface<SignalCase> {};

const SignalCase kSignalCases[] = {
    {"SigtermWhileMute", "mute", kTheFirstRequest, SIGTERM},
    {"SigtermWhileTheDocumentIsDropped", "drop", kTheDocument, SIGTERM},
    {"SighupWhileMute", "mute", kJobsCreation, SIGHUP},
    {"SigtermWhileAnAnswerDribbles", "dribble", kTheFirstRequest, SIGTERM},
    // With the keys redirected, SIGINT ends the program too.
    {"SigintWhileTheJobIsFollowed", "drop", kJobFollowing, SIGINT},
};

// A signal that ends the program, while it waits for a silent spooler, ends
// it at once with its status.
TEST_P(SignalWhileStalled, EndsTheWaitAtOnce) {
  const SignalCase& c = GetParam();
  startProxy(c.mode, c.operations, kDribble);
  Child program = startProgram();
  ASSERT_TRUE(proxyTriggered(10s));
  ::poll(nullptr, 0, 300);  // well inside the wait
  const auto signalled = Clock::now();
  ::kill(program.pid, c.signal);
  const int status = waitForExit(program, 5s);
  const auto took = Clock::now() - signalled;
  EXPECT_EQ(status, 128 + c.signal);
  EXPECT_LT(took, 1000ms) << "measured "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                          << " ms";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileStalled, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A spooler named by a host whose name server takes every question and
// answers none: looking the name up is part of the bound, and a signal ends
// that wait too. The program runs in a mount namespace of its own, its
// resolver pointed at the silent server.
TEST_F(StallingSpooler, SilentNameServerIsGivenUpWithinTheBound) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root: the silent name server listens on port 53, and the program "
                    "runs in a mount namespace of its own";
  }
  if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare";
  const int nameServer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // The first free loopback address from 127.83.0.1 on: another run of the
  // tests on this machine may hold one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  int host = 1;
  for (; host < 100; ++host) {
    address.sin_addr.s_addr = htonl(0x7f530000 + host);  // 127.83.0.host
    if (::bind(nameServer, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
  }
  ASSERT_LT(host, 100) << "no free loopback address for the silent name server";
  const fs::path resolver = directory_ / "resolv.conf";
  std::ofstream(resolver) << "nameserver 127.83.0." << host << "\n";
  auto startProgram = [&](std::vector<std::string> environment = {}) {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) return Child{};
    (void)!::write(keys[1], kPrintKeys.data(), kPrintKeys.size());
    ::close(keys[1]);
    environment.insert(environment.end(),
                       {"CUPS_SERVER=spooler.example.org", "LPDEST=quobex-save"});
    const Child program = spawn(
        {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
         "mount --bind \"$0\" /etc/resolv.conf && exec \"$1\"", resolver.string(), QUOBEX_BINARY},
        environment, keys[0]);
    ::close(keys[0]);
    return program;
  };

  const auto started = Clock::now();
  Child program = startProgram();
  EXPECT_EQ(waitForExit(program, kBound + 10s), 68);
  const auto took = Clock::now() - started;
  EXPECT_GE(took, kBound - 300ms);
  EXPECT_LE(took, kBound + kLate);

  program = startProgram();
  ::poll(nullptr, 0, 1000);  // well inside the lookup
  const auto signalled = Clock::now();
  ::kill(program.pid, SIGTERM);
  EXPECT_EQ(waitForExit(program, 5s), 128 + SIGTERM);
  EXPECT_LT(Clock::now() - signalled, 1000ms);

  // The lookup of the program's own cannot start: the spooler is given up
  // at once, not looked up by a lookup that does not keep the time.
  const auto unstarted = Clock::now();
  program = startProgram({"LD_PRELOAD=" QUOBEX_FAILING_ASYNC_LOOKUP,
                          // A sanitizer's runtime would want to come first.
                          "ASAN_OPTIONS=verify_asan_link_order=0"});
  EXPECT_EQ(waitForExit(program, kBound + 20s), 68);
  const auto tookUnstarted = Clock::now() - unstarted;
  EXPECT_LE(tookUnstarted, kLate)
      << std::chrono::duration_cast<std::chrono::milliseconds>(tookUnstarted).count() << " ms";
  ::close(nameServer);
}

// A job whose document the spooler would not take is not left behind
// waiting for it.
TEST_F(StallingSpooler, RefusedDocumentLeavesNoJobWaitingForIt) {
  const int last = lastReportJob("quobex-save");
  startProxy("refuse", kTheDocument);
  Child program = startProgram();
  EXPECT_EQ(waitForExit(program, kSpoolerBound + 5s), 25);
  ASSERT_TRUE(proxyTriggered(0ms));
  const std::vector<int> waiting = jobsLeftWaiting("quobex-save", last);
  EXPECT_TRUE(waiting.empty()) << "left on the spooler:" << jobNumbers(waiting);
}

// The libraries of the running program: libcups only once it has printed.
TEST_F(StallingSpooler, LibcupsIsLoadedOnlyForTheFirstReport) {
  auto mapsHold = [](pid_t pid, std::string_view name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
      if (line.find(name) != std::string::npos) return true;
    }
    return false;
  };
  int keys[2];
  ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  Child program = spawn({QUOBEX_BINARY}, {"LPDEST=quobex-save"}, keys[0]);
  ::close(keys[0]);
  // Started and past the customer's name, on the form: the program took
  // the ENTER typed at its question (the pipe holds nothing any more).
  const auto deadline = Clock::now() + 10s;
  (void)!::write(keys[1], "\r", 1);
  int waiting = 1;
  while (waiting > 0 && Clock::now() < deadline) {
    ::poll(nullptr, 0, 20);
    if (::ioctl(keys[1], FIONREAD, &waiting) != 0) break;
  }
  ASSERT_EQ(waiting, 0) << "the program never took its first key";
  EXPECT_FALSE(mapsHold(program.pid, "libcups"));
  const std::string_view upToTheResult = kPrintKeys.substr(1, kPrintKeys.size() - 3);
  (void)!::write(keys[1], upToTheResult.data(), upToTheResult.size());
  bool loaded = false;
  while (!loaded && Clock::now() < deadline + 10s) {
    loaded = mapsHold(program.pid, "libcups.so.2");
    ::poll(nullptr, 0, 20);
  }
  EXPECT_TRUE(loaded);
  (void)!::write(keys[1], "\x1b\x1b", 2);
  ::close(keys[1]);
  EXPECT_EQ(waitForExit(program, 10s), 0);
}

}  // namespace
}  // namespace quobex
