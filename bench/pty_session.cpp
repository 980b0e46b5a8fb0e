/*
 * Runs a program on a pseudo-terminal and plays the terminal's part towards it. startInPty forks
 * the child and keeps the master side; the read functions all go through readFor, which appends to
 * `output` and answers device attributes queries. finish comes last, once per program, and leaves
 * `output` readable.
 */
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kDeviceAttributesAnswer = "\x1b[?62;22c";

}  // namespace

PtyProgram startInPty(const std::vector<std::string>& arguments, int columns, int rows,
                      const char* term) {
  PtyProgram program;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  program.pid = forkpty(&program.master, nullptr, nullptr, &size);
  if (program.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  // Only the child gets here. Its environment is fixed so that the output does not depend on the
  // terminal or multiplexer the benchmark is started from.
  if (program.pid == 0) {
    ::setenv("TERM", term, 1);
    ::unsetenv("COLORTERM");
    ::unsetenv("TMUX");
    ::unsetenv("STY");
    ::setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails; _Exit skips the exit handlers and stdio buffers copied from
    // the parent.
    std::_Exit(127);
  }
  return program;
}

// False covers a timeout, a failed poll or read, and the end of the output alike.
bool readFor(PtyProgram& program, std::chrono::milliseconds timeout) {
  pollfd fd{program.master, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(program.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::string_view part(buffer, static_cast<std::size_t>(n));
  program.output += part;
  if (part.find(kDeviceAttributesQuery) != std::string_view::npos) {
    sendKeys(program, kDeviceAttributesAnswer);
  }
  return true;
}

void readUntilQuiet(PtyProgram& program, std::chrono::milliseconds quiet,
                    std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The limit is checked only between reads, so a call can overrun it by up to `quiet`: 5.3 s for
  // 5 s and 300 ms.
  while (Clock::now() < deadline && readFor(program, quiet)) {
  }
}

bool readUntil(PtyProgram& program, std::string_view mark, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // Searches everything read so far, so a mark that came earlier counts at once and one split over
  // two reads is still found.
  while (program.output.find(mark) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    readFor(program, left);
  }
  return true;
}

void sendKeys(PtyProgram& program, std::string_view keys) {
  (void)!::write(program.master, keys.data(), keys.size());
}

// Waiting after the signal reaps the child, so no zombie stays behind.
void finish(PtyProgram& program) {
  ::kill(program.pid, SIGTERM);
  int status = 0;
  ::waitpid(program.pid, &status, 0);
  ::close(program.master);
}

}  // namespace bench
