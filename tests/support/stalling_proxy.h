// A misbehaving print spooler for the printer tests: quobex_ipp_proxy on a
// local socket in front of the private spooler, which from a chosen IPP
// operation on goes mute, drops everything, closes, refuses, pauses inside
// an answer or dribbles the answers (see tests/printer/ipp_proxy.cpp); and
// the child processes the tests run, their standard output in a pipe.
#pragma once

#include <cups/ipp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quobex::testing {

// The requests that make a job: with its document, or before it.
inline const std::string kJobsCreation =
    std::to_string(IPP_OP_PRINT_JOB) + "," + std::to_string(IPP_OP_CREATE_JOB);
// The requests that carry the document.
inline const std::string kTheDocument =
    std::to_string(IPP_OP_PRINT_JOB) + "," + std::to_string(IPP_OP_SEND_DOCUMENT);
inline const std::string kTheFirstRequest = std::to_string(IPP_OP_GET_PRINTER_ATTRIBUTES);
inline const std::string kJobFollowing = std::to_string(IPP_OP_GET_JOB_ATTRIBUTES);

// A child process with its standard output in a pipe.
struct Child {
  pid_t pid = -1;
  int output = -1;
};

// Starts the program in a session of its own (no controlling terminal: a
// program's screen stays in memory), standard input from `input` when set.
inline Child spawn(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, int input) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  return {pid, ends[0]};
}

// Reads the child's output until it holds the text; false on timeout.
inline bool readUntil(const Child& child, std::string& output, std::string_view text,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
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
inline int waitForExit(Child& child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(child.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &status, 0);
      return -1;
    }
    ::poll(nullptr, 0, 5);
  }
  ::close(child.output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class StallingProxy {
 public:
  // In front of the spooler at `spooler`, listening in the directory.
  StallingProxy(std::string spooler, const std::filesystem::path& directory)
      : spooler_(std::move(spooler)), socket_((directory / "proxy.sock").string()) {}
  ~StallingProxy() { stop(); }
  StallingProxy(const StallingProxy&) = delete;
  StallingProxy& operator=(const StallingProxy&) = delete;

  // From the operation on (one of them, several joined by commas), it
  // misbehaves as the mode says, slowing answers by the delay.
  void start(const std::string& mode, const std::string& operations,
             std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    output_.clear();
    proxy_ = spawn(
        {QUOBEX_IPP_PROXY, socket_, spooler_, mode, operations, std::to_string(delay.count())}, {},
        -1);
    ASSERT_TRUE(readUntil(proxy_, output_, "ready\n", std::chrono::seconds(10)))
        << "the proxy did not start";
  }
  void stop() {
    if (proxy_.pid <= 0) return;
    ::kill(proxy_.pid, SIGTERM);
    waitForExit(proxy_, std::chrono::seconds(5));
    proxy_.pid = -1;
  }
  bool triggered(std::chrono::milliseconds timeout) {
    return readUntil(proxy_, output_, "triggered\n", timeout);
  }
  // Where the program finds it: its CUPS_SERVER.
  const std::string& socket() const { return socket_; }

 private:
  std::string spooler_;
  std::string socket_;
  Child proxy_;
  std::string output_;
};

}  // namespace quobex::testing
