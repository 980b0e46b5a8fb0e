// The program against a spooler that stalls: a misbehaving proxy in front of
// the private spooler (quobex_ipp_proxy) goes mute, drops everything or
// closes from a chosen IPP operation on. Every case is timed: the program
// gives up within the bound with its failure, and a signal ends it at once.
// The margins are generous, the machine may be loaded.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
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
#include "support/child_process.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Past the name, up to the destination, one step to "Screen & Printer",
// ENTER, "y"; then any key and ESCAPE.
constexpr std::string_view kPrintKeys = "\rHM\ry \x1b";

// A child process with its standard output in a pipe.
struct Child {
  testing::ChildProcess process;
  int output = -1;
};

Child spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int input) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  testing::ChildSetup setup;  // a session of its own: the screen stays in memory
  setup.input = input;
  setup.output = ends[1];
  setup.environment = environment;
  Child child{testing::ChildProcess::start(arguments, setup), ends[0]};
  ::close(ends[1]);
  return child;
}

// Reads the child's output until it holds the text; false on timeout.
bool readUntil(const Child& child, std::string& output, std::string_view text,
               std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (output.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{child.output, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
    char buffer[512];
    const ssize_t n = ::read(child.output, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// The exit status once the child ends, -1 when it is still running after
// the timeout (it is then killed).
int waitForExit(Child& child, std::chrono::milliseconds timeout) {
  const std::optional<int> status = child.process.waitFor(timeout);
  if (!status) {
    child.process.kill();
    return -1;
  }
  ::close(child.output);
  return testing::shellStatus(*status);
}

class StallingSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("CUPS_SERVER");
    if (server == nullptr || *server == '\0') GTEST_SKIP() << "no private print spooler";
    spooler_ = server;
    directory_ = fs::temp_directory_path() / ("quobex-proxy-" + std::to_string(::getpid()));
    fs::create_directories(directory_);
  }
  void TearDown() override {
    stopProxy();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // Starts the proxy: from the operation on, it misbehaves as the mode says.
  void startProxy(const std::string& mode, ipp_op_t operation) {
    const std::string socket = (directory_ / "proxy.sock").string();
    proxyOutput_.clear();
    proxy_ = spawn({QUOBEX_IPP_PROXY, socket, spooler_, mode, std::to_string(operation)}, {}, -1);
    ASSERT_TRUE(readUntil(proxy_, proxyOutput_, "ready\n", 10s)) << "the proxy did not start";
  }
  void stopProxy() {
    if (proxy_.process.pid() <= 0) return;
    proxy_.process.signal(SIGTERM);
    waitForExit(proxy_, 5s);
  }
  bool proxyTriggered(std::chrono::milliseconds timeout) {
    return readUntil(proxy_, proxyOutput_, "triggered\n", timeout);
  }

  // Starts the program printing through the proxy, its keys all typed.
  Child startProgram() {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) return {};
    (void)!::write(keys[1], kPrintKeys.data(), kPrintKeys.size());
    ::close(keys[1]);
    Child program = spawn(
        {QUOBEX_BINARY},
        {"CUPS_SERVER=" + (directory_ / "proxy.sock").string(), "LPDEST=quobex-save"}, keys[0]);
    ::close(keys[0]);
    return program;
  }

  std::string spooler_;
  fs::path directory_;
  Child proxy_;
  std::string proxyOutput_;
};

struct StallCase {
  const char* name;
  const char* mode;
  ipp_op_t operation;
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

const StallCase kStallCases[] = {
    // Mute from the first request: never a word from the spooler.
    {"MuteFromTheFirstRequest", "mute", IPP_OP_GET_PRINTER_ATTRIBUTES, 68, "Device unavailable",
     kBound - 300ms, kBound + kLate},
    {"MuteFromCreateJob", "mute", IPP_OP_CREATE_JOB, 68, "Device unavailable", kBound - 300ms,
     kBound + kLate},
    // The job exists, its document never reaches the spooler or is never
    // confirmed.
    {"DropFromSendDocument", "drop", IPP_OP_SEND_DOCUMENT, 25, "Device fault", kBound - 300ms,
     kBound + kLate},
    {"MuteFromSendDocument", "mute", IPP_OP_SEND_DOCUMENT, 25, "Device fault", kBound - 300ms,
     kBound + kLate},
    // A spooler that hangs up is given up at once, with no retry.
    {"CloseFromCreateJob", "close", IPP_OP_CREATE_JOB, 68, "Device unavailable", 0ms, 2000ms},
    // A confirmed job whose state the spooler no longer tells: no fault
    // known, the program goes on after following it for its bound.
    {"DropFromGetJobAttributes", "drop", IPP_OP_GET_JOB_ATTRIBUTES, 0, "", 0ms,
     kJobFollowBound + kLate},
};

TEST_P(StallingSpoolerCase, GivesUpWithinTheBoundWithItsFailure) {
  const StallCase& c = GetParam();
  startProxy(c.mode, c.operation);
  const auto started = Clock::now();
  Child program = startProgram();
  std::string output;
  if (*c.text != '\0') {
    EXPECT_TRUE(readUntil(program, output, c.text, c.most));
  }
  const int status = waitForExit(program, c.most + 5s);
  const auto took = Clock::now() - started;
  EXPECT_EQ(status, c.status) << output;
  EXPECT_GE(took, c.least);
  EXPECT_LE(took, c.most);
  EXPECT_TRUE(proxyTriggered(0ms)) << "the program never asked for that operation";
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallingSpoolerCase, ::testing::ValuesIn(kStallCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  const char* mode;
  ipp_op_t operation;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SignalWhileStalled : public StallingSpooler,
                           public ::testing::WithParamInterface<SignalCase> {};

const SignalCase kSignalCases[] = {
    {"SigtermWhileMute", "mute", IPP_OP_GET_PRINTER_ATTRIBUTES, SIGTERM},
    {"SigtermWhileTheDocumentIsDropped", "drop", IPP_OP_SEND_DOCUMENT, SIGTERM},
    {"SighupWhileMute", "mute", IPP_OP_CREATE_JOB, SIGHUP},
    // With the keys redirected, SIGINT ends the program too.
    {"SigintWhileTheJobIsFollowed", "drop", IPP_OP_GET_JOB_ATTRIBUTES, SIGINT},
};

// A signal that ends the program, while it waits for a silent spooler, ends
// it at once with its status.
TEST_P(SignalWhileStalled, EndsTheWaitAtOnce) {
  const SignalCase& c = GetParam();
  startProxy(c.mode, c.operation);
  Child program = startProgram();
  ASSERT_TRUE(proxyTriggered(10s));
  ::poll(nullptr, 0, 300);  // well inside the wait
  const auto signalled = Clock::now();
  program.process.signal(c.signal);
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
  auto startProgram = [&] {
    int keys[2];
    if (::pipe2(keys, O_CLOEXEC) != 0) return Child{};
    (void)!::write(keys[1], kPrintKeys.data(), kPrintKeys.size());
    ::close(keys[1]);
    Child program = spawn(
        {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
         "mount --bind \"$0\" /etc/resolv.conf && exec \"$1\"", resolver.string(), QUOBEX_BINARY},
        {"CUPS_SERVER=spooler.example.org", "LPDEST=quobex-save"}, keys[0]);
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
  program.process.signal(SIGTERM);
  EXPECT_EQ(waitForExit(program, 5s), 128 + SIGTERM);
  EXPECT_LT(Clock::now() - signalled, 1000ms);
  ::close(nameServer);
}

// The jobs titled as the program's on the queue, by number, and their states.
std::map<int, ipp_jstate_t> reportJobs(const char* queue) {
  std::map<int, ipp_jstate_t> found;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) {
    if (std::string_view(jobs[i].title) == kPrintJobTitle) found[jobs[i].id] = jobs[i].state;
  }
  cupsFreeJobs(count, jobs);
  return found;
}

// A job whose document the spooler would not take is not left behind.
TEST_F(StallingSpooler, JobWithoutItsDocumentIsCancelled) {
  const std::map<int, ipp_jstate_t> before = reportJobs("quobex-save");
  const int last = before.empty() ? 0 : before.rbegin()->first;
  startProxy("refuse", IPP_OP_SEND_DOCUMENT);
  Child program = startProgram();
  EXPECT_EQ(waitForExit(program, kSpoolerBound + 5s), 25);
  ASSERT_TRUE(proxyTriggered(0ms));
  bool cancelled = false;
  for (const auto& [id, state] : reportJobs("quobex-save")) {
    if (id > last && state == IPP_JSTATE_CANCELED) cancelled = true;
  }
  EXPECT_TRUE(cancelled) << "the job was left on the spooler";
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
  // Waiting for the customer's name: started, not printed.
  const auto deadline = Clock::now() + 10s;
  while (!mapsHold(program.process.pid(), "libstdc++") && Clock::now() < deadline)
    ::poll(nullptr, 0, 20);
  ::poll(nullptr, 0, 200);
  EXPECT_FALSE(mapsHold(program.process.pid(), "libcups"));
  const std::string_view upToTheResult = kPrintKeys.substr(0, kPrintKeys.size() - 2);
  (void)!::write(keys[1], upToTheResult.data(), upToTheResult.size());
  bool loaded = false;
  while (!loaded && Clock::now() < deadline + 10s) {
    loaded = mapsHold(program.process.pid(), "libcups.so.2");
    ::poll(nullptr, 0, 20);
  }
  EXPECT_TRUE(loaded);
  (void)!::write(keys[1], "\x1b\x1b", 2);
  ::close(keys[1]);
  EXPECT_EQ(waitForExit(program, 10s), 0);
}

}  // namespace
}  // namespace quobex
