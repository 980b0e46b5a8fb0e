// Runs the program in a pseudo-terminal of 80 x 25 as a person would and
// prints what it costs: bytes sent per step, keystroke-to-screen latency,
// start-up time, idle CPU and peak memory, each with its goal.
//
//   terminal_session PATH-TO-QUOBEX
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view kFrameEnd = "\x1b[?2026l";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::string pending;  // output not yet consumed by a measurement
};

Program start(const char* path) {
  Program program;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  program.pid = forkpty(&program.master, nullptr, nullptr, &size);
  if (program.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (program.pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("COLORTERM");
    ::unsetenv("TMUX");
    ::unsetenv("STY");
    ::setenv("LANG", "C.UTF-8", 1);
    ::execl(path, path, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  return program;
}

// Reads what the program sends for up to `timeout`; answers a device
// attributes query as a VT220 would.
bool readSome(Program& program, std::chrono::milliseconds timeout) {
  pollfd fd{program.master, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(program.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  program.pending.append(buffer, static_cast<std::size_t>(n));
  const auto query = program.pending.find(kDeviceAttributesQuery);
  if (query != std::string::npos) {
    const std::string answer = "\x1b[?62;22c";
    (void)!::write(program.master, answer.data(), answer.size());
    program.pending.erase(query, kDeviceAttributesQuery.size());
  }
  return true;
}

// Waits for the end of the next frame; returns the bytes up to it, or what
// came within the timeout.
std::string nextFrame(Program& program,
                      std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto end = program.pending.find(kFrameEnd);
    if (end != std::string::npos) {
      std::string frame = program.pending.substr(0, end + kFrameEnd.size());
      program.pending.erase(0, end + kFrameEnd.size());
      return frame;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !readSome(program, left)) {
      std::string rest;
      rest.swap(program.pending);
      return rest;
    }
  }
}

// Whatever arrives within a short quiet time (a step may send no frame at all).
std::string drain(Program& program,
                  std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) {
  while (readSome(program, quiet)) {
  }
  std::string rest;
  rest.swap(program.pending);
  return rest;
}

void send(Program& program, std::string_view keys) {
  (void)!::write(program.master, keys.data(), keys.size());
}

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = content.rfind(')');
  std::istringstream fields(content.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void report(const char* what, double value, const char* unit, double goal,
            bool lowerIsBetter = true) {
  const bool met = lowerIsBetter ? value <= goal : value >= goal;
  std::printf("%-44s %10.2f %-6s goal %s %-8g %s\n", what, value, unit,
              lowerIsBetter ? "<=" : ">=", goal, met ? "met" : "MISSED");
}

constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kDown = "\x1b[B";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUOBEX\n", argv[0]);
    return 2;
  }
  const auto started = Clock::now();
  Program program = start(argv[1]);
  const std::string firstFrame = nextFrame(program);
  const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  drain(program);

  // Typing: the cost of one more character at the end of a 200-character name.
  send(program, std::string(200, 'a'));
  drain(program, std::chrono::milliseconds(300));
  send(program, "b");
  const std::string typed = drain(program);
  send(program, "\r");
  drain(program);

  // Idle: five seconds waiting for a key.
  const long ticksBefore = cpuTicks(program.pid);
  const auto idleStart = Clock::now();
  ::usleep(5'000'000);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idleCpuSeconds = static_cast<double>(cpuTicks(program.pid) - ticksBefore) /
                                static_cast<double>(sysconf(_SC_CLK_TCK));

  // One field step on the users row.
  send(program, kRight);
  const std::string step = drain(program);

  // The redraw after a calculation.
  send(program, "\r");
  drain(program);
  send(program, "y");
  drain(program);
  send(program, "x");
  const std::string redraw = drain(program);

  // Keystroke-to-screen latency over 1000 steps (RIGHT, then DOWN every 50).
  std::vector<double> latencies;
  for (int i = 0; i < 1000; ++i) {
    const auto sent = Clock::now();
    send(program, i % 50 == 49 ? kDown : kRight);
    // A small change comes in one write: its first byte is the screen's answer.
    if (!readSome(program, std::chrono::seconds(2))) continue;
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    drain(program, std::chrono::milliseconds(2));
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies.empty() ? -1 : latencies[latencies.size() / 2];
  const double p99 = latencies.empty() ? -1 : latencies[latencies.size() * 99 / 100];
  const long peak = peakKilobytes(program.pid);

  send(program, "\x1b");
  drain(program);
  int status = 0;
  ::waitpid(program.pid, &status, 0);

  std::printf("QUOBEX in an 80 x 25 pseudo-terminal\n");
  report("bytes for the first frame", static_cast<double>(firstFrame.size()), "bytes", 1600);
  report("bytes for one field step (RIGHT on Users)", static_cast<double>(step.size()), "bytes",
         20);
  report("bytes for the redraw after a calculation", static_cast<double>(redraw.size()), "bytes",
         120);
  report("bytes per typed character at 200 characters", static_cast<double>(typed.size()), "bytes",
         4);
  report("idle CPU over 5 s (share of wall time)", 100.0 * idleCpuSeconds / idleSeconds, "%", 1);
  report("keystroke to screen, median", median, "us", 1000);
  report("keystroke to screen, p99", p99, "us", 5000);
  std::printf("%-44s %10zu keys\n", "keys measured", latencies.size());
  report("start to first frame", startMs, "ms", 100);
  report("peak memory (VmHWM)", static_cast<double>(peak), "KiB", 8192);
  std::printf("exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
