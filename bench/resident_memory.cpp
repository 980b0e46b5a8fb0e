// Resident memory of the program waiting for a key, beside the same screen
// drawn by an ncurses program and by a minimal frame writer, each in a
// pseudo-terminal at 80 x 25, from /proc/PID/smaps_rollup (RSS, Pss and the
// pages no other process shares) and /proc/PID/smaps (the program's own
// file, mapped 64 KiB around every page touched).
//
//   resident_memory PATH-TO-QUOBEX PATH-TO-MINIMAL-FRAME [PATH-TO-NCURSES-FRAME]
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/pty_session.h"
#include "bench/screen_cells.h"
#include "platform/terminal/renderer.h"

namespace {

using namespace std::chrono_literals;

struct Footprint {
  long rss = 0;         // KiB
  long pss = 0;         // KiB
  long unshared = 0;    // KiB: private clean and dirty
  long ownFile = 0;     // KiB: the program's own file
  long ownFileBss = 0;  // KiB: the anonymous pages straight after it (its bss)
};

long field(const std::string& text, const std::string& name) {
  const auto at = text.find("\n" + name + ":");
  return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size() + 2);
}

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::string whole = "\n";
  whole += text.str();
  return whole;
}

Footprint footprintOf(pid_t pid, const std::string& program) {
  Footprint f;
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string rollup = fileText(proc + "/smaps_rollup");
  f.rss = field(rollup, "Rss");
  f.pss = field(rollup, "Pss");
  f.unshared = field(rollup, "Private_Clean") + field(rollup, "Private_Dirty");
  char resolved[PATH_MAX];
  const std::string own = ::realpath(program.c_str(), resolved) != nullptr ? resolved : program;
  std::ifstream smaps(proc + "/smaps");
  std::string line;
  enum class Mapping { Own, AfterOwn, Other } mapping = Mapping::Other;
  while (std::getline(smaps, line)) {
    const bool header = line.find('-') < line.find(' ') && line.find(':') > line.find(' ');
    if (header) {
      const auto slash = line.find('/');
      const bool ownFile = slash != std::string::npos && line.substr(slash) == own;
      const bool anonymous =
          line.find('/') == std::string::npos && line.find('[') == std::string::npos;
      mapping = ownFile                                    ? Mapping::Own
                : (mapping != Mapping::Other && anonymous) ? Mapping::AfterOwn
                                                           : Mapping::Other;
    } else if (line.rfind("Rss:", 0) == 0) {
      const long kilobytes = std::atol(line.c_str() + 4);
      if (mapping == Mapping::Own) f.ownFile += kilobytes;
      if (mapping == Mapping::AfterOwn) f.ownFileBss += kilobytes;
    }
  }
  return f;
}

// The cells a terminal emulator shows after the bytes.
std::vector<bench::CellRecord> shownCells(const std::string& bytes) {
  VTerm* vt = vterm_new(bench::kCellRows, bench::kCellColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  std::vector<bench::CellRecord> cells;
  const auto colour = [](const VTermColor& c, bool foreground) -> std::int32_t {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : 7;
  };
  for (int row = 0; row < bench::kCellRows; ++row) {
    for (int column = 0; column < bench::kCellColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      cells.push_back({cell.chars[0] == 0 ? U' ' : cell.chars[0], colour(cell.fg, true),
                       colour(cell.bg, false)});
    }
  }
  vterm_free(vt);
  return cells;
}

// A program started, measured once it waits for a key, and ended. `afterStart`
// runs once the first screen is there (keys, more reading).
template <typename AfterStart>
Footprint measured(const std::vector<std::string>& arguments, AfterStart afterStart) {
  bench::PtyProgram program = bench::startInPty(arguments, 80, 25);
  bench::readUntilQuiet(program, 300ms);
  afterStart(program);
  ::usleep(200'000);
  const Footprint footprint = footprintOf(program.pid, arguments[0]);
  bench::finish(program);
  return footprint;
}

// The median of three runs, figure by figure.
template <typename Measure>
Footprint medianOfThree(Measure measure) {
  std::vector<Footprint> runs{measure(), measure(), measure()};
  const auto median = [&runs](long Footprint::*figure) {
    std::vector<long> values;
    for (const Footprint& run : runs) values.push_back(run.*figure);
    std::sort(values.begin(), values.end());
    return values[1];
  };
  return {median(&Footprint::rss), median(&Footprint::pss), median(&Footprint::unshared),
          median(&Footprint::ownFile), median(&Footprint::ownFileBss)};
}

void printRow(const char* name, const Footprint& f) {
  std::printf("  %-40s %7ld %7ld %9ld %8ld %6ld\n", name, f.rss, f.pss, f.unshared, f.ownFile,
              f.ownFileBss);
}

void printGoal(const char* what, long value, long goal) {
  std::printf("  %-40s %7ld KiB  goal <= %ld KiB  %s\n", what, value, goal,
              value <= goal ? "met" : "MISSED");
}

void nothing(bench::PtyProgram&) {}

constexpr const char* kIdleArgument = "--idle";

// Idle programs (this one, started again to wait) that map the C library as
// every program of a running system does, so that Pss divides its pages as
// it would there; ended when this goes.
class CLibraryUsers {
 public:
  explicit CLibraryUsers(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::execl("/proc/self/exe", "resident_memory", kIdleArgument, nullptr);
        std::_Exit(127);
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~CLibraryUsers() {
    for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  CLibraryUsers(const CLibraryUsers&) = delete;
  CLibraryUsers& operator=(const CLibraryUsers&) = delete;

 private:
  std::vector<pid_t> pids_;
};

// How many processes map the C library now: Pss divides its pages among
// them, so a machine running few programs shows every program's Pss higher.
int processesMappingTheCLibrary() {
  int count = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return -1;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string path = "/proc/";
    path += entry->d_name;
    path += "/maps";
    const std::string maps = fileText(path);
    if (maps.find("/libc.so.6\n") != std::string::npos) ++count;
  }
  ::closedir(proc);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == kIdleArgument) {
    ::pause();
    return 0;
  }
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUOBEX PATH-TO-MINIMAL-FRAME [PATH-TO-NCURSES-FRAME]\n",
                 argv[0]);
    return 2;
  }
  const std::string quobex = argv[1];

  // The first screen, for the two references to draw.
  bench::PtyProgram first = bench::startInPty({quobex}, 80, 25);
  bench::readUntil(first, quobex::kFrameEnd);
  bench::readUntilQuiet(first, 300ms);
  const std::string output = first.output;
  bench::finish(first);
  std::string frame = output.substr(output.find(quobex::kFrameBegin));
  frame.resize(frame.find(quobex::kFrameEnd) + quobex::kFrameEnd.size());
  char frameFile[] = "/tmp/quobex-frame-XXXXXX";
  char cellFile[] = "/tmp/quobex-cells-XXXXXX";
  const int frameFd = ::mkstemp(frameFile);
  (void)!::write(frameFd, frame.data(), frame.size());
  ::close(frameFd);
  const std::vector<bench::CellRecord> cells = shownCells(output);
  const int cellFd = ::mkstemp(cellFile);
  (void)!::write(cellFd, cells.data(), cells.size() * sizeof cells[0]);
  ::close(cellFd);

  const Footprint idle = medianOfThree([&] { return measured({quobex}, nothing); });
  const int sharersAsFound = processesMappingTheCLibrary();
  Footprint idleShared, minimalShared, ncursesShared;
  int sharersMany = 0;
  {
    const CLibraryUsers users(150);
    sharersMany = processesMappingTheCLibrary();
    idleShared = medianOfThree([&] { return measured({quobex}, nothing); });
    minimalShared = medianOfThree([&] { return measured({argv[2], frameFile}, nothing); });
    if (argc == 4) {
      ncursesShared = medianOfThree([&] { return measured({argv[3], cellFile}, nothing); });
    }
  }
  const Footprint afterWalk = medianOfThree([&] {
    return measured({quobex}, [](bench::PtyProgram& program) {
      for (const char* key : {"A", "\r", "\x1b[C", "\x1b[B", "\x1b[A", "\r", "y", "x"}) {
        bench::sendKeys(program, key);
        bench::readUntilQuiet(program, 150ms);
      }
    });
  });
  const Footprint minimal = medianOfThree([&] { return measured({argv[2], frameFile}, nothing); });
  Footprint ncurses;
  if (argc == 4) ncurses = medianOfThree([&] { return measured({argv[3], cellFile}, nothing); });
  ::unlink(frameFile);
  ::unlink(cellFile);

  std::printf("== resident memory waiting for a key at 80 x 25, KiB (median of 3 runs)\n");
  std::printf("  %-40s %7s %7s %9s %8s %6s\n", "program", "RSS", "Pss", "unshared", "own file",
              "bss");
  printRow("QUOBEX, the first screen", idle);
  printRow("QUOBEX, after a calculation", afterWalk);
  if (argc == 4) printRow("ncurses program, the same screen", ncurses);
  printRow("minimal frame writer, the same bytes", minimal);
  std::printf(
      "  the C library mapped by %d processes as measured, and Pss shares its pages among them;\n"
      "  Pss with 150 idle processes more, as on a machine that runs many programs (%d):\n",
      sharersAsFound, sharersMany);
  std::printf("  %-40s %15ld\n", "QUOBEX, the first screen", idleShared.pss);
  if (argc == 4)
    std::printf("  %-40s %15ld\n", "ncurses program, the same screen", ncursesShared.pss);
  std::printf("  %-40s %15ld\n", "minimal frame writer, the same bytes", minimalShared.pss);
  printGoal("QUOBEX RSS", idle.rss, 2560);
  printGoal("QUOBEX Pss, the C library widely shared", idleShared.pss, 500);
  printGoal("QUOBEX's own file resident", idle.ownFile, 150);
  printGoal("  the same after a calculation", afterWalk.ownFile, 150);
  return 0;
}
