// The program in a real xterm on a virtual X server: keys typed with xdotool,
// the window captured with ImageMagick's import, and the pixel colours of a
// few cells checked against the PC palette, in a window larger than 80 x 25
// whose cells outside the program's area must keep the terminal's own
// colours during the run and after its end.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/file_bytes.h"

namespace quobex {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The PC colours the checks need, as the display defines them.
constexpr unsigned kPcBlack = 0x000000, kPcBlue = 0x0000AA, kPcRed = 0xAA0000;
constexpr unsigned kPcBrown = 0xAA5500, kPcWhite = 0xAAAAAA, kPcYellow = 0xFFFF55;
constexpr unsigned kPcBrightWhite = 0xFFFFFF;
// The terminal's own colours, chosen so that no PC colour is near them.
constexpr unsigned kTerminalBackground = 0x102030, kTerminalForeground = 0xE0D0C0;

// A shown colour stands for a PC colour when each primary is within 16.
bool near(unsigned shown, unsigned pc) {
  for (const int shift : {16, 8, 0}) {
    const int a = static_cast<int>((shown >> shift) & 0xFF);
    const int b = static_cast<int>((pc >> shift) & 0xFF);
    if (std::abs(a - b) > 16) return false;
  }
  return true;
}

std::string hex(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb);
  return text;
}

// Starts a program with extra environment, its output to `log`.
testing::ChildProcess spawn(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, const std::string& log) {
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  testing::ChildSetup setup;
  setup.input = in;
  setup.output = setup.errors = out;
  setup.environment = environment;
  testing::ChildProcess child = testing::ChildProcess::start(arguments, setup);
  if (out >= 0) ::close(out);
  if (in >= 0) ::close(in);
  return child;
}

// The output of a shell command, and whether it succeeded.
bool capture(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return ::pclose(pipe) == 0;
}

// A virtual X server on a display it chooses itself and tells through
// -displayfd once it takes connections, so suites running at once never
// share one.
class VirtualDisplay {
 public:
  VirtualDisplay(const std::string& directory) {
    const std::string numberFile = directory + "/xvfb.display";
    // -noreset: the server would otherwise start over each time its last
    // client leaves, refusing connections meanwhile.
    server_ = spawn(
        {"sh", "-c", "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>\"$0\"",
         numberFile},
        {}, directory + "/xvfb.log");
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline && server_.running()) {
      const std::string told = testing::fileBytes(numberFile);
      if (!told.empty() && told.back() == '\n') {
        display_ = ":" + told.substr(0, told.size() - 1);
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    if (display_.empty()) server_.stop();
  }
  ~VirtualDisplay() { server_.stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return !display_.empty(); }
  const std::string& name() const { return display_; }

 private:
  testing::ChildProcess server_;
  std::string display_;
};

// A capture of the screen: 8-bit red, green, blue per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  unsigned at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (static_cast<unsigned char>(pixels[i]) << 16) |
           (static_cast<unsigned char>(pixels[i + 1]) << 8) |
           static_cast<unsigned char>(pixels[i + 2]);
  }
};

bool parsePortablePixmap(const std::string& data, Picture& picture) {
  std::istringstream header(data);
  std::string magic;
  int maximum = 0;
  header >> magic >> picture.width >> picture.height >> maximum;
  if (magic != "P6" || maximum != 255 || !header) return false;
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
  if (data.size() < start + size) return false;
  picture.pixels = data.substr(start, size);
  return true;
}

struct XtermOptions {
  int columns = 100;
  int rows = 30;
  // Shell commands run in the window before and after the program, with
  // their output on the terminal.
  std::string before;
  std::string after;
};

// One xterm window at the top left of the display running the program.
class XtermSession {
 public:
  XtermSession(const VirtualDisplay& display, const std::string& directory,
               const XtermOptions& options)
      : display_(display.name()), directory_(directory), options_(options) {
    const std::string script = options.before + (options.before.empty() ? "" : "; ") +
                               "'" QUOBEX_BINARY "'; echo $? > '" + directory + "/status'" +
                               (options.after.empty() ? "" : "; " + options.after);
    const std::string geometry =
        std::to_string(options.columns) + "x" + std::to_string(options.rows) + "+0+0";
    // Nothing of the user's own X resources reaches it: neither the
    // resource files in the home directory nor those the environment names.
    xterm_ = spawn(
        {"xterm",     "-fn",
         "fixed",     "-b",
         "0",         "+sb",
         "-geometry", geometry,
         "-bg",       "#" + hex(kTerminalBackground),
         "-fg",       "#" + hex(kTerminalForeground),
         "-tn",       "xterm-256color",
         "-T",        "quobex-xterm-test",
         "-hold",     "-e",
         "sh",        "-c",
         script},
        {"DISPLAY=" + display_, "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "COLORTERM=", "HOME=" + directory,
         "XENVIRONMENT", "XAPPLRESDIR", "XUSERFILESEARCHPATH", "XFILESEARCHPATH"},
        directory + "/xterm.log");
  }
  ~XtermSession() { xterm_.stop(); }
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // Keys in xdotool's names, to the window under the pointer.
  void key(const std::string& names) {
    std::string ignored;
    capture(x() + "xdotool mousemove 20 20 key --delay 30 " + names, ignored);
  }

  // Captures the window's inside, without its border; looks for the window
  // again while what it finds cannot be the terminal.
  bool snap() {
    if (window_.empty()) {
      std::string found;
      if (!capture(x() + "xdotool search --onlyvisible --name quobex-xterm-test 2>/dev/null",
                   found)) {
        return false;
      }
      window_ = found.substr(0, found.find('\n'));
    }
    std::string data;
    const bool captured =
        capture(x() + "import -window " + window_ + " -depth 8 ppm:- 2>/dev/null", data) &&
        parsePortablePixmap(data, picture_) && picture_.width >= options_.columns * kCellWidth &&
        picture_.height >= options_.rows * kCellHeight;
    if (!captured) window_.clear();
    return captured;
  }

  // The colours of a cell's pixels, most frequent first: the first is its
  // background.
  std::vector<unsigned> cellColours(int row, int column) const {
    std::map<unsigned, int> counts;
    for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
      for (int x = (column - 1) * kCellWidth; x < column * kCellWidth; ++x) {
        ++counts[picture_.at(x, y)];
      }
    }
    std::vector<std::pair<int, unsigned>> order;
    for (const auto& [colour, count] : counts) order.push_back({-count, colour});
    std::sort(order.begin(), order.end());
    std::vector<unsigned> colours;
    for (const auto& entry : order) colours.push_back(entry.second);
    return colours;
  }
  unsigned background(int row, int column) const { return cellColours(row, column).front(); }
  bool shows(int row, int column, unsigned pcForeground) const {
    for (const unsigned colour : cellColours(row, column)) {
      if (near(colour, pcForeground)) return true;
    }
    return false;
  }

  // What the last capture was, for a failure's message.
  std::string lastCapture() const {
    return "window " + (window_.empty() ? std::string("not found") : window_) + ", " +
           std::to_string(picture_.width) + " x " + std::to_string(picture_.height) + " pixels" +
           (picture_.width > 0 ? ", cell 2,21 " + hex(background(2, 21)) : "");
  }

  // Captures until the condition holds; false after the deadline, which is
  // generous: a loaded machine starts the X server and xterm slowly.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (snap() && condition()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  std::string status() const {
    std::ifstream file(directory_ + "/status");
    std::string text;
    std::getline(file, text);
    return text;
  }

  // Every cell of the window outside columns 1-80 and rows 1-25 is a blank
  // in the terminal's own background.
  void expectOutsideUntouched(const std::string& when) const {
    int faults = 0;
    for (int row = 1; row <= options_.rows && faults < 3; ++row) {
      for (int column = 1; column <= options_.columns && faults < 3; ++column) {
        if (row <= 25 && column <= 80) continue;
        const std::vector<unsigned> colours = cellColours(row, column);
        if (colours.size() != 1 || colours.front() != kTerminalBackground) {
          std::string shown;
          for (const unsigned colour : colours) shown += " " + hex(colour);
          ADD_FAILURE() << when << ": cell " << row << "," << column << " shows" << shown;
          ++faults;
        }
      }
    }
  }

 private:
  std::string x() const { return "DISPLAY=" + display_ + " "; }

  static constexpr int kCellWidth = 6, kCellHeight = 13;  // the "fixed" font

  std::string display_;
  std::string directory_;
  XtermOptions options_;
  testing::ChildProcess xterm_;
  std::string window_;
  Picture picture_;
};

class ProgramInXterm : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quobex-xterm-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    display_ = std::make_unique<VirtualDisplay>(directory_);
    if (!display_->ready()) {
      GTEST_SKIP() << "the virtual X server (Xvfb) could not start, so the real-terminal "
                      "checks did not run";
    }
  }
  void TearDown() override {
    display_.reset();
    if (HasFailure()) {
      std::ifstream log(directory_ + "/xterm.log");
      std::cerr << "xterm said: " << log.rdbuf() << "\n";
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string directory_;
  std::unique_ptr<VirtualDisplay> display_;
};

// The shell in the window sets a steady underline cursor (not xterm's own
// steady block) before the program and
// asks xterm for the cursor style after it (DECRQSS), the answer to a file.
XtermOptions steadyUnderlineAskedAfter(const std::string& directory) {
  XtermOptions options;
  options.before = "printf '\\033[4 q'";
  options.after =
      "stty raw -echo min 0 time 10; printf '\\033P$q q\\033\\\\'; "
      "dd bs=1 count=32 2>/dev/null > '" +
      directory + "/cursor-style'; stty sane";
  return options;
}

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(ProgramInXterm, ColoursOfThePcPaletteInsideTheScreenAndNothingOutsideIt) {
  XtermSession xterm(*display_, directory_, steadyUnderlineAskedAfter(directory_));
  // The name dialog, over the title in black on white.
  ASSERT_TRUE(xterm.waitUntil([&] { return near(xterm.background(2, 21), kPcWhite); }))
      << "the program's screen never showed: " << xterm.lastCapture();
  EXPECT_TRUE(xterm.shows(2, 35, kPcBlack)) << "title letters";
  xterm.expectOutsideUntouched("the name dialog");

  xterm.key("A c m e Return");
  ASSERT_TRUE(xterm.waitUntil([&] { return xterm.shows(5, 20, kPcYellow); }))
      << "the help box never showed";
  EXPECT_TRUE(near(xterm.background(5, 21), kPcRed)) << "help box " << hex(xterm.background(5, 21));
  EXPECT_TRUE(near(xterm.background(15, 10), kPcBlue)) << "form " << hex(xterm.background(15, 10));
  EXPECT_TRUE(xterm.shows(12, 20, kPcYellow)) << "form text";
  xterm.expectOutsideUntouched("the form");

  // The result rows in bright white on brown (not the terminal's yellow).
  xterm.key("Return y");
  ASSERT_TRUE(xterm.waitUntil([&] {
    return near(xterm.background(22, 21), kPcBrown) && xterm.shows(22, 25, kPcBrightWhite) &&
           near(xterm.background(23, 21), kPcBrown);
  })) << "the result rows never showed: row 22 is "
      << hex(xterm.background(22, 21));
  xterm.expectOutsideUntouched("the result");

  // ESCAPE: a blue screen of 80 x 25, and the terminal's colours beside it.
  xterm.key("x Escape");
  ASSERT_TRUE(xterm.waitUntil([&] { return xterm.status() == "0"; })) << "the program did not end";
  ASSERT_TRUE(xterm.snap());
  for (const auto& [row, column] : {std::pair{1, 2}, {2, 21}, {12, 40}, {25, 80}, {22, 21}}) {
    EXPECT_TRUE(near(xterm.background(row, column), kPcBlue))
        << "after the end " << row << "," << column << " " << hex(xterm.background(row, column));
  }
  EXPECT_EQ(xterm.background(5, 90), kTerminalBackground) << "column 90 after the end";
  xterm.expectOutsideUntouched("after the end");

  // The cursor shape the terminal had before, given back: a steady underline.
  const std::string answerFile = directory_ + "/cursor-style";
  ASSERT_TRUE(xterm.waitUntil([&] { return fileText(answerFile).find(" q") != std::string::npos; }))
      << "xterm did not tell its cursor style: " << ::testing::PrintToString(fileText(answerFile));
  EXPECT_NE(fileText(answerFile).find("\x1bP1$r4 q"), std::string::npos)
      << ::testing::PrintToString(fileText(answerFile));
}

// In a window of exactly 80 x 25 the rows' blank tails are erased through
// the end of the row and the end is one erase in blue: xterm keeps the pen's
// colour in erased cells, so every cell shows its colour.
TEST_F(ProgramInXterm, AnExactly80By25WindowIsErasedInColour) {
  XtermOptions options;
  options.columns = 80;
  options.rows = 25;
  XtermSession xterm(*display_, directory_, options);
  ASSERT_TRUE(xterm.waitUntil([&] { return near(xterm.background(2, 80), kPcWhite); }))
      << "the program's screen never showed: " << xterm.lastCapture();
  xterm.key("Return");
  ASSERT_TRUE(xterm.waitUntil([&] { return xterm.shows(5, 20, kPcYellow); }));
  for (const auto& [row, column] : {std::pair{1, 80}, {10, 80}, {21, 80}, {25, 1}, {25, 80}}) {
    EXPECT_TRUE(near(xterm.background(row, column), kPcWhite))
        << row << "," << column << " " << hex(xterm.background(row, column));
  }
  xterm.key("Escape");
  ASSERT_TRUE(xterm.waitUntil([&] { return xterm.status() == "0"; })) << "the program did not end";
  ASSERT_TRUE(xterm.snap());
  for (const auto& [row, column] : {std::pair{1, 80}, {13, 40}, {25, 1}, {25, 80}}) {
    EXPECT_TRUE(near(xterm.background(row, column), kPcBlue))
        << "after the end " << row << "," << column << " " << hex(xterm.background(row, column));
  }
}

}  // namespace
}  // namespace quobex
