// A child process of the tests: a function run in a fork, or a program
// started with its standard streams, session, directory and environment
// set; waited for with a deadline, and killed and reaped at the latest when
// it is forgotten, so no test leaves a process behind.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quobex::testing {

// What the child does before it runs the program. Descriptors it should not
// keep must be close-on-exec.
struct ChildSetup {
  // Become standard input, output and error; -1 keeps the test's own.
  int input = -1;
  int output = -1;
  int errors = -1;
  // A session of its own, without a controlling terminal.
  bool ownSession = true;
  std::filesystem::path workingDirectory;  // empty: the test's own
  // NAME=value over the test's own environment; NAME alone is unset.
  std::vector<std::string> environment;
  // Run last before the program starts; false ends the child with 125.
  std::function<bool()> prepare;
};

class ChildProcess {
 public:
  // Runs the action in a child process; what it returns is the exit status,
  // an exception gives 100.
  static ChildProcess run(const std::function<int()>& action) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int status = 100;
      try {
        status = action();
      } catch (...) {
      }
      std::fflush(nullptr);
      ::_exit(status);
    }
    return ChildProcess(pid);
  }

  // Starts the program arguments[0], looked up in PATH when the name has no
  // slash; 126 when the setup fails, 127 when the program cannot be run.
  static ChildProcess start(const std::vector<std::string>& arguments,
                            const ChildSetup& setup = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (setup.ownSession) ::setsid();
      const int streams[] = {setup.input, setup.output, setup.errors};
      for (int fd = 0; fd < 3; ++fd) {
        if (streams[fd] >= 0 && ::dup2(streams[fd], fd) < 0) ::_exit(126);
      }
      if (!setup.workingDirectory.empty() && ::chdir(setup.workingDirectory.c_str()) != 0) {
        ::_exit(126);
      }
      if (setup.prepare && !setup.prepare()) ::_exit(125);
      for (const std::string& setting : setup.environment) {
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos) {
          ::unsetenv(setting.c_str());
        } else {
          ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
      }
      std::vector<char*> argv;
      for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return ChildProcess(pid);
  }

  // No child.
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
      kill();
      pid_ = std::exchange(other.pid_, -1);
      status_ = other.status_;
    }
    return *this;
  }
  ~ChildProcess() { kill(); }

  // Whether the child was made; false when the fork failed.
  bool started() const { return pid_ > 0 || status_.has_value(); }
  pid_t pid() const { return pid_; }

  // The wait status once the child has ended, waiting for it at most the
  // timeout; nothing while it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
      if (reap(WNOHANG)) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      // Blocks until the child ends, where the kernel tells of it.
      pollfd fd{ended, POLLIN, 0};
      if (ended < 0 || ::poll(&fd, 1, static_cast<int>(left.count())) < 0) ::usleep(5000);
    }
    if (ended >= 0) ::close(ended);
    return status_;
  }
  // The wait status, waiting as long as it takes.
  int wait() {
    if (pid_ > 0) reap(0);
    return status_.value_or(-1);
  }
  // Whether the child still runs; an ended one is reaped.
  bool running() { return pid_ > 0 && !reap(WNOHANG); }

  void signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }
  // SIGTERM, then SIGKILL if it has not ended after the grace; reaped.
  void stop(std::chrono::milliseconds grace = std::chrono::seconds(2)) {
    signal(SIGTERM);
    if (!waitFor(grace)) kill();
  }
  // SIGKILL, and reaped.
  void kill() {
    signal(SIGKILL);
    wait();
  }

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}

  // True once the child has ended and its status is kept.
  bool reap(int options) {
    int status = 0;
    pid_t got = -1;
    while ((got = ::waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
    }
    if (got == 0) return false;
    if (got == pid_) status_ = status;
    pid_ = -1;
    return true;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A wait status as a shell tells it: the exit status, or 128 + the signal.
inline int shellStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace quobex::testing
