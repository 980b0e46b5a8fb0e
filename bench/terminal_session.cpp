// Runs the program in a pseudo-terminal as a person would and prints what it
// costs, each figure beside its reference: start-up against a minimal program
// writing the same frame, memory, the shared libraries loaded, the bytes of
// each step of a walk beside the fewest possible (computed independently from
// the screens a terminal emulator shows), the same walk at 80 x 24 beside it
// with the cells of rows 1 to 24 compared, the function-key line at 80 x 24,
// the same walk in a 100 x 30 window with the cells painted outside 80 x 25
// counted, keystroke latency and idle CPU.
//
//   terminal_session PATH-TO-QUOBEX PATH-TO-MINIMAL-FRAME
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/fewest_bytes.h"
#include "bench/floor_check.h"
#include "bench/pty_session.h"
#include "platform/terminal/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using quobex::kFrameBegin;
using quobex::kFrameEnd;
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

struct Program {
  pid_t pid = -1;
  int master = -1;
  std::string pending;  // output not yet consumed by a measurement
  std::size_t answered = 0;
};

// The program started in a pseudo-terminal of that size, as every bench
// starts it.
Program start(const std::vector<std::string>& arguments, int columns, int rows,
              const char* term = "xterm-256color") {
  const bench::PtyProgram started = bench::startInPty(arguments, columns, rows, term);
  Program program;
  program.pid = started.pid;
  program.master = started.master;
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
  const auto query = program.pending.find(kDeviceAttributesQuery, program.answered);
  if (query != std::string::npos) {
    const std::string answer = "\x1b[?62;22c";
    (void)!::write(program.master, answer.data(), answer.size());
    program.answered = query + kDeviceAttributesQuery.size();
  }
  return true;
}

std::string take(Program& program) {
  std::string rest;
  rest.swap(program.pending);
  program.answered = 0;
  return rest;
}

// Waits for the end of the first frame; false after the timeout.
bool waitForFrameEnd(Program& program, std::chrono::milliseconds timeout = 3s) {
  const auto deadline = Clock::now() + timeout;
  while (program.pending.find(kFrameEnd) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !readSome(program, left)) return false;
  }
  return true;
}

// Whatever arrives within a short quiet time (a step may send no frame at all).
std::string drain(Program& program, std::chrono::milliseconds quiet = 150ms) {
  while (readSome(program, quiet)) {
  }
  return take(program);
}

void send(Program& program, std::string_view keys) {
  (void)!::write(program.master, keys.data(), keys.size());
}

int finish(Program& program) {
  int status = 0;
  ::kill(program.pid, SIGTERM);
  ::waitpid(program.pid, &status, 0);
  ::close(program.master);
  return status;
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

long statusKilobytes(pid_t pid, std::string_view key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

// The shared objects mapped into the process, by file name.
std::vector<std::string> sharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> names;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.find(".so") != std::string::npos) names.insert(name);
  }
  return {names.begin(), names.end()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// A terminal emulator of the window's size fed with everything the program
// sends: the screens the byte floor is computed from.
class Terminal {
 public:
  Terminal(int columns, int rows) : columns_(columns), rows_(rows), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Terminal::setProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  bench::ShownScreen shown() const {
    bench::ShownScreen screen;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) screen.cells.push_back(cellAt(row, column));
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    screen.cursorRow = cursor.row + 1;
    screen.cursorColumn = cursor.col + 1;
    screen.cursorVisible = cursorVisible_;
    screen.cursorShape = cursorShape_;
    const VTermState* state = vterm_obtain_state(vt_);
    VTermValue value{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    screen.pen.foreground = colourCode(value.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    screen.pen.background = colourCode(value.color, false);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    screen.pen.blink = value.boolean != 0;
    return screen;
  }

  // Cells outside the top left 80 x 25 that are not blanks in the default
  // colours.
  int paintedOutside() const {
    int painted = 0;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        if (row < 25 && column < 80) continue;
        const bench::ShownCell cell = cellAt(row, column);
        painted += (cell.glyph != U' ' || cell.foreground != -1 || cell.background != -1) ? 1 : 0;
      }
    }
    return painted;
  }

 private:
  static int colourCode(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
      return -1;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return 0x1000000 + (colour.rgb.red << 16) + (colour.rgb.green << 8) + colour.rgb.blue;
  }

  bench::ShownCell cellAt(int row, int column) const {
    if (row >= rows_) return {};  // a row the window does not have
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    bench::ShownCell shown;
    shown.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    shown.foreground = colourCode(cell.fg, true);
    shown.background = colourCode(cell.bg, false);
    shown.blink = cell.attrs.blink != 0;
    return shown;
  }

  static int setProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<Terminal*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  int columns_, rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
};

std::size_t synchronizationBytes(const std::string& output) {
  std::size_t bytes = 0;
  for (const std::string_view mark : {kFrameBegin, kFrameEnd}) {
    for (auto at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
      bytes += mark.size();
    }
  }
  return bytes;
}

struct Step {
  std::string name;
  std::string keys;
  double goal;  // at most this ratio of the fewest bytes; 0 none
  std::chrono::milliseconds quiet = 150ms;
};

struct StepResult {
  std::string name;
  std::size_t sent = 0, fewest = 0;
  std::size_t marks = 0;  // of the bytes sent, the synchronized-output marks
  double goal = 0;
  int outside = 0;
  bench::ShownScreen after;  // the screen once the step was drawn
  bool floorChecked = true;  // the floor's bytes, replayed, show the same screen
};

// One walk through the program in a window of the given size, as a terminal
// with or without background-colour erase (xterm's entry or screen's).
std::vector<StepResult> walk(const std::string& path, int columns, int rows, bool bce = true) {
  const bench::TerminalFacts facts{bce, columns, rows};
  Program program = start({path}, columns, rows, bce ? "xterm-256color" : "screen-256color");
  Terminal terminal(columns, rows);
  std::vector<StepResult> results;
  bench::ShownScreen before = terminal.shown();
  std::string history;
  const auto measure = [&](const std::string& name, const std::string& output, double goal,
                           bool first, bool end) {
    terminal.feed(output);
    const bench::ShownScreen after = terminal.shown();
    StepResult result{
        name, output.size(), 0, synchronizationBytes(output), goal, terminal.paintedOutside(),
        after};
    const std::string floor = bench::cheapestBytes(before, after, facts, first);
    result.fewest = floor.size() + bench::modeBytes(output, end, floor);
    result.floorChecked = bench::floorHolds(first ? "" : history, floor, after, columns, rows);
    history += output;
    results.push_back(result);
    before = after;
  };
  measure("first frame", drain(program, 300ms), 1.0, true, false);
  const std::vector<Step> steps{
      {"a typed letter", "A", 1.0},
      {"ENTER: the name taken, the help box", "\r", 0},
      {"RIGHT: a field step", "\x1b[C", 1.1},
      {"DOWN: a cursor-only move", "\x1b[B", 1.0},
      {"UP: a cursor-only move", "\x1b[A", 1.0},
      {"ENTER: the question", "\r", 1.1},
      {"y: the result rows", "y", 1.1},
      {"any key: the redraw after a result", "x", 1.0},
      {"ESCAPE: the end, a blue screen", "\x1b", 1.0},
  };
  for (const Step& step : steps) {
    send(program, step.keys);
    const std::string output = drain(program, step.quiet);
    measure(step.name, output, step.goal, false, step.keys == "\x1b");
  }
  finish(program);
  return results;
}

// Typing a long name: the letter at column 80 and the one the terminal's
// wrap carries to the next row.
std::vector<StepResult> typingAcrossTheRowEnd(const std::string& path) {
  const bench::TerminalFacts facts{true, 80, 25};
  Program program = start({path}, 80, 25);
  Terminal terminal(80, 25);
  std::string history = drain(program, 300ms);
  terminal.feed(history);
  std::vector<StepResult> results;
  for (int letter = 0; letter < 60 && results.size() < 2; ++letter) {
    const bench::ShownScreen before = terminal.shown();
    send(program, "a");
    const std::string output = drain(program, 40ms);
    terminal.feed(output);
    const std::string done = history;
    history += output;
    const bench::ShownScreen after = terminal.shown();
    const bool atRowEnd = after.cursorRow == before.cursorRow + 1 && after.cursorColumn == 1;
    const bool wrapped =
        after.cursorRow == before.cursorRow && before.cursorColumn == 1 && !results.empty();
    if (atRowEnd || wrapped) {
      const std::string floor = bench::cheapestBytes(before, after, facts);
      results.push_back(
          {atRowEnd ? "a typed letter in column 80" : "the next letter, on the next row",
           output.size(), floor.size(), synchronizationBytes(output), 1.0, 0, after,
           bench::floorHolds(done, floor, after, 80, 25)});
    }
  }
  finish(program);
  return results;
}

void printSteps(const std::vector<StepResult>& results, bool withOutside) {
  std::printf("  %-40s %6s %6s %6s %6s  %s\n", "step", "sent", "marks", "fewest", "ratio",
              withOutside ? "cells painted outside 80 x 25" : "goal");
  for (const StepResult& r : results) {
    // The marks of a synchronized update are the program's own, for the
    // terminal's sake: the floor is the fewest bytes and the marks.
    const std::size_t floor = r.fewest + r.marks;
    const double ratio = floor == 0 ? (r.sent == 0 ? 1.0 : 99.0)
                                    : static_cast<double>(r.sent) / static_cast<double>(floor);
    std::string verdict;
    if (withOutside) {
      verdict = std::to_string(r.outside) + (r.outside == 0 ? "  met" : "  MISSED");
    } else if (r.goal > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "<= %.2fx  %s", r.goal,
                    ratio <= r.goal + 1e-9 ? "met" : "MISSED");
      verdict = text;
    }
    if (!r.floorChecked) verdict += "  (floor's bytes show another screen)";
    std::printf("  %-40s %6zu %6zu %6zu %6.2f  %s\n", r.name.c_str(), r.sent, r.marks, r.fewest,
                ratio, verdict.c_str());
  }
}

// Cells of rows 1 to `rows` that look different on the two screens, the
// second showing the first's rows from `firstRow` on.
int unlikeCells(const bench::ShownScreen& full, const bench::ShownScreen& shown, int firstRow,
                int rows) {
  int unlike = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bench::ShownCell& a = full.at(row + firstRow - 1, column);
      const bench::ShownCell& b = shown.at(row, column);
      unlike += (a.glyph != b.glyph || a.background != b.background || a.blink != b.blink ||
                 (a.glyph != U' ' && a.foreground != b.foreground))
                    ? 1
                    : 0;
    }
  }
  return unlike;
}

// The walk at 80 x 24 beside the same walk at 80 x 25: the bytes of each
// step, and the cells of rows 1 to 24 that differ between the two.
void printWalkAt24(const std::vector<StepResult>& at25, const std::vector<StepResult>& at24) {
  std::printf("  %-40s %6s %6s  %s\n", "step", "80x25", "80x24", "cells of rows 1-24 unlike");
  for (std::size_t i = 0; i < at25.size() && i < at24.size(); ++i) {
    const int unlike = unlikeCells(at25[i].after, at24[i].after, 1, 24);
    std::printf("  %-40s %6zu %6zu  %d  %s\n", at25[i].name.c_str(), at25[i].sent, at24[i].sent,
                unlike, unlike == 0 ? "met" : "MISSED");
  }
}

// CTRL+T while the name is typed, at 80 x 24 and 80 x 25: the function-key
// line on row 25, which a terminal of 24 rows shows by moving the rows up
// one, and off again.
void printKeyLineAt24(const std::string& path) {
  std::printf("  %-40s %6s %6s  %s\n", "step", "80x25", "80x24", "cells unlike (24 rows shown)");
  std::vector<bench::ShownScreen> screens[2];
  std::vector<std::size_t> sent[2];
  const char* names[] = {"CTRL+T: the key line on", "a typed letter, the key line on",
                         "CTRL+T: the key line off"};
  for (int run = 0; run < 2; ++run) {
    const int rows = run == 0 ? 25 : 24;
    Program program = start({path}, 80, rows);
    Terminal terminal(80, rows);
    terminal.feed(drain(program, 300ms));
    for (const std::string_view keys : {"\x14", "B", "\x14"}) {
      send(program, keys);
      const std::string output = drain(program);
      terminal.feed(output);
      screens[run].push_back(terminal.shown());
      sent[run].push_back(output.size());
    }
    finish(program);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const int firstRow = i < 2 ? 2 : 1;
    const int unlike = unlikeCells(screens[0][i], screens[1][i], firstRow, 24);
    std::printf("  %-40s %6zu %6zu  %d  %s\n", names[i], sent[0][i], sent[1][i], unlike,
                unlike == 0 ? "met" : "MISSED");
  }
}

struct StartUp {
  double milliseconds = -1;
  long idleKilobytes = -1, peakKilobytes = -1;
  std::vector<std::string> libraries;
};

// One start to the end of the first frame, in milliseconds; -1 when no frame
// came. `look` (when given) sees the program once it waits for a key, with
// what it sent.
template <typename Look>
double timedStart(const std::vector<std::string>& arguments, Look look) {
  const auto started = Clock::now();
  Program program = start(arguments, 80, 25);
  double milliseconds = -1;
  if (waitForFrameEnd(program)) {
    milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    look(program);
  }
  finish(program);
  return milliseconds;
}

// Memory and libraries of a program waiting for a key.
void lookAtIdle(Program& program, StartUp& result) {
  result.idleKilobytes = statusKilobytes(program.pid, "VmRSS:");
  result.peakKilobytes = statusKilobytes(program.pid, "VmHWM:");
  result.libraries = sharedLibraries(program.pid);
}

constexpr int kStartRuns = 201;

// Start to the end of the first frame of QUOBEX and of the minimal program,
// their runs interleaved so that both meet the machine in the same state;
// the first run of each is not timed (it gives QUOBEX's frame to the minimal
// program, and the memory and libraries of each).
std::pair<StartUp, StartUp> measureStartUps(const std::string& quobex, const std::string& minimal,
                                            std::string& frame) {
  StartUp ours, theirs;
  timedStart({quobex}, [&](Program& program) {
    const std::string output = drain(program, 100ms);
    frame = output.substr(output.find(kFrameBegin));
    frame.resize(frame.find(kFrameEnd) + kFrameEnd.size());
    lookAtIdle(program, ours);
  });
  char frameFile[] = "/tmp/quobex-frame-XXXXXX";
  const int frameFd = ::mkstemp(frameFile);
  (void)!::write(frameFd, frame.data(), frame.size());
  ::close(frameFd);
  const std::vector<std::string> minimalArguments{minimal, frameFile};
  timedStart(minimalArguments, [&](Program& program) { lookAtIdle(program, theirs); });
  std::vector<double> ourTimes, theirTimes;
  const auto nothing = [](Program&) {};
  for (int run = 0; run < kStartRuns; ++run) {
    if (const double ms = timedStart({quobex}, nothing); ms >= 0) ourTimes.push_back(ms);
    if (const double ms = timedStart(minimalArguments, nothing); ms >= 0) theirTimes.push_back(ms);
  }
  ::unlink(frameFile);
  ours.milliseconds = median(ourTimes);
  theirs.milliseconds = median(theirTimes);
  return {ours, theirs};
}

void report(const char* what, double value, const char* unit, double goal,
            bool lowerIsBetter = true) {
  const bool met = lowerIsBetter ? value <= goal : value >= goal;
  std::printf("  %-42s %10.2f %-6s goal %s %-8g %s\n", what, value, unit,
              lowerIsBetter ? "<=" : ">=", goal, met ? "met" : "MISSED");
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kDown = "\x1b[B";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUOBEX PATH-TO-MINIMAL-FRAME\n", argv[0]);
    return 2;
  }
  const std::string quobex = argv[1];

  std::string frame;
  const auto [program, minimal] = measureStartUps(quobex, argv[2], frame);

  std::printf("QUOBEX in a pseudo-terminal (TERM=xterm-256color: 256 colours, bce)\n");
  std::printf(
      "== start-up and footprint, beside a minimal program writing the same %zu-byte frame\n",
      frame.size());
  std::printf("  %-42s %10.2f ms     minimal program %.2f ms (%.1fx)\n",
              ("start to first frame, median of " + std::to_string(kStartRuns)).c_str(),
              program.milliseconds, minimal.milliseconds,
              program.milliseconds / minimal.milliseconds);
  report("start to first frame", program.milliseconds, "ms", 3.75);
  report("  beside the minimal program", program.milliseconds / minimal.milliseconds, "x", 1.15);
  std::printf("  %-42s %5.2f / %.2f MiB  minimal program %.2f / %.2f MiB\n",
              "resident memory idle / peak", program.idleKilobytes / 1024.0,
              program.peakKilobytes / 1024.0, minimal.idleKilobytes / 1024.0,
              minimal.peakKilobytes / 1024.0);
  report("resident memory at its peak", program.peakKilobytes / 1024.0, "MiB", 3);
  std::printf("  %-42s %10zu        minimal program %zu\n", "shared libraries loaded at start",
              program.libraries.size(), minimal.libraries.size());
  std::printf("    %s\n", joined(program.libraries).c_str());

  std::printf("== bytes per step at 80 x 25, beside the fewest possible\n  %s\n",
              std::string(bench::kFloorMethod).c_str());
  const std::vector<StepResult> at25 = walk(quobex, 80, 25);
  printSteps(at25, false);
  printSteps(typingAcrossTheRowEnd(quobex), false);
  std::printf("== the same walk at 80 x 24 (tmux's status line, most terminals' default)\n");
  printWalkAt24(at25, walk(quobex, 80, 24));
  printKeyLineAt24(quobex);
  std::printf("== the same walk in a 100 x 30 window\n");
  printSteps(walk(quobex, 100, 30), true);
  std::printf("== the same walk without background-colour erase (TERM=screen-256color)\n");
  printSteps(walk(quobex, 80, 25, false), false);

  // Keystroke-to-screen latency and idle CPU, on the form.
  Program session = start({quobex}, 80, 25);
  drain(session, 300ms);
  send(session, "\r");
  drain(session);
  const long ticksBefore = cpuTicks(session.pid);
  const auto idleStart = Clock::now();
  ::usleep(5'000'000);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idleCpuSeconds = static_cast<double>(cpuTicks(session.pid) - ticksBefore) /
                                static_cast<double>(sysconf(_SC_CLK_TCK));
  std::vector<double> latencies;
  for (int i = 0; i < 1000; ++i) {
    const auto sent = Clock::now();
    send(session, i % 50 == 49 ? kDown : kRight);
    // A small change comes in one write: its first byte is the screen's answer.
    if (!readSome(session, 2s)) continue;
    latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    drain(session, 2ms);
  }
  std::sort(latencies.begin(), latencies.end());
  const double p99 = latencies.empty() ? -1 : latencies[latencies.size() * 99 / 100];
  send(session, "\x1b");
  drain(session);
  int status = 0;
  ::waitpid(session.pid, &status, 0);
  std::printf("== responsiveness\n");
  report("idle CPU over 5 s (share of wall time)", 100.0 * idleCpuSeconds / idleSeconds, "%", 1);
  report("keystroke to screen, median", median(latencies), "us", 1000);
  report("keystroke to screen, p99", p99, "us", 5000);
  std::printf("  exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
