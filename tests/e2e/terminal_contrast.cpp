// Runs QUOBEX in real terminals on a virtual X server, each under the TERM
// it sets by default, as a person would: keys typed with xdotool, the screen
// captured. From the pixels it prints, per terminal, the contrast of each
// text beside the contrast the PC's own colours give it, and the cursor
// before the program and after its end.
//
//   terminal_contrast PATH-TO-QUOBEX [TERMINAL...]   (e2e/terminal-contrast builds and runs it)
//
// A text reads well enough when its contrast is at least 85 % of the PC's
// and at least 4.5:1 wherever the PC's colours reach 4.5:1.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/x_screen.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using quobex::testing::Picture;

// The PC palette, for the reference contrasts.
constexpr unsigned kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The moments the screen is captured at.
enum class Moment { Dialog, Form, Question, Result };

// A text of the program's screen: where it stands and its PC colours.
struct Text {
  const char* name;
  Moment moment;
  int firstRow, lastRow, firstColumn, lastColumn;
  int foreground, background;
};

const std::vector<Text> kTexts{
    {"title", Moment::Dialog, 2, 2, 30, 45, 0, 7},
    {"from", Moment::Dialog, 3, 3, 30, 45, 9, 7},
    {"maker", Moment::Dialog, 4, 4, 30, 45, 7, 0},
    {"dialog", Moment::Dialog, 7, 7, 22, 44, 3, 4},
    {"help", Moment::Form, 5, 10, 20, 56, 14, 4},
    {"form", Moment::Form, 12, 19, 20, 62, 14, 1},
    {"question", Moment::Question, 22, 22, 21, 58, 15, 6},
    {"(y/n)", Moment::Question, 22, 22, 60, 64, 15, 6},
    {"result", Moment::Result, 22, 23, 25, 55, 15, 6},
};

// How one terminal is started with a shell command in a window of 100 x 30
// at the top left of the screen.
struct Terminal {
  std::string name;
  std::string binary;  // what must be installed
  std::function<std::vector<std::string>(const std::string& command)> arguments;
  std::string before = "";  // a shell command run in the window before the program
};

// What a user may have set before the program: a steady underline cursor.
constexpr const char* kSteadyUnderline = "printf '\\033[4 q'";

std::vector<std::string> inXterm(std::vector<std::string> inside) {
  std::vector<std::string> arguments{"xterm", "-geometry", "100x30+0+0", "-e"};
  arguments.insert(arguments.end(), inside.begin(), inside.end());
  return arguments;
}

std::vector<Terminal> terminals(const std::string& directory) {
  const auto sh = [](const std::string& command) {
    return std::vector<std::string>{"sh", "-c", command};
  };
  std::vector<Terminal> list{
      {"xterm", "xterm", [=](const std::string& c) { return inXterm(sh(c)); }},
      {"urxvt", "urxvt",
       [=](const std::string& c) {
         std::vector<std::string> a{"urxvt", "-geometry", "100x30+0+0", "-e"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"st", "stterm",
       [=](const std::string& c) {
         // Its default font is too thin for any pixel to reach the glyph colour.
         std::vector<std::string> a{"stterm", "-f",         "DejaVu Sans Mono:pixelsize=16",
                                    "-g",     "100x30+0+0", "-e"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"kitty", "kitty",
       [=](const std::string& c) {
         std::vector<std::string> a{"kitty",
                                    "-o",
                                    "initial_window_width=100c",
                                    "-o",
                                    "initial_window_height=30c",
                                    "-o",
                                    "remember_window_size=no"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"alacritty", "alacritty",
       [=](const std::string& c) {
         std::vector<std::string> a{
             "alacritty", "-o", "window.dimensions.columns=100", "-o", "window.dimensions.lines=30",
             "-e"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"mlterm", "mlterm",
       [=](const std::string& c) {
         std::vector<std::string> a{"mlterm", "-g", "100x30+0+0", "-e"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"xfce4-terminal", "xfce4-terminal",
       [=](const std::string& c) {
         std::vector<std::string> a{"xfce4-terminal", "--disable-server", "--geometry=100x30+0+0",
                                    "-x"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"gnome-terminal", "gnome-terminal",
       [=](const std::string& c) {
         std::vector<std::string> a{"dbus-run-session",      "--", "gnome-terminal", "--wait",
                                    "--geometry=100x30+0+0", "--"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"konsole", "konsole",
       [=](const std::string& c) {
         std::vector<std::string> a{"konsole", "--nofork",        "-p", "TerminalColumns=100",
                                    "-p",      "TerminalRows=30", "-e"};
         for (const auto& part : sh(c)) a.push_back(part);
         return a;
       }},
      {"screen", "screen",
       [=](const std::string& c) {
         std::vector<std::string> inside{"screen", "-q", "-c", directory + "/screenrc"};
         for (const auto& part : sh(c)) inside.push_back(part);
         return inXterm(inside);
       }},
      {"screen defbce", "screen",
       [=](const std::string& c) {
         std::vector<std::string> inside{"screen", "-q", "-c", directory + "/screenrc-bce"};
         for (const auto& part : sh(c)) inside.push_back(part);
         return inXterm(inside);
       }},
      {"tmux", "tmux",
       [=](const std::string& c) {
         return inXterm({"tmux", "-L", "quobex-contrast", "-f", "/dev/null", "new-session", c});
       }},
  };
  // Beyond the defaults: urxvt under its 88-colour entry, and a cursor the
  // user set in the terminals that tell it, have a reset for it, or neither.
  const auto named = [&list](const std::string& name) {
    return *std::find_if(list.begin(), list.end(),
                         [&](const Terminal& t) { return t.name == name; });
  };
  Terminal urxvt88 = named("urxvt");
  urxvt88.name = "urxvt 88";
  urxvt88.arguments = [](const std::string& c) {
    return std::vector<std::string>{
        "urxvt", "-tn", "rxvt-unicode", "-geometry", "100x30+0+0", "-e", "sh", "-c", c};
  };
  list.push_back(urxvt88);
  for (const char* name : {"xterm", "st", "urxvt"}) {
    Terminal underline = named(name);
    underline.name += " underline";
    underline.before = kSteadyUnderline;
    list.push_back(underline);
  }
  return list;
}

bool installed(const std::string& binary) {
  std::string ignored;
  return quobex::testing::capture("command -v '" + binary + "' >/dev/null 2>&1", ignored);
}

// The most frequent colour of a rectangle and how many pixels each colour has.
struct Counts {
  std::map<unsigned, int> pixels;
  int total = 0;
  unsigned dominant() const {
    unsigned best = 0;
    int most = -1;
    for (const auto& [colour, count] : pixels) {
      if (count > most) {
        best = colour;
        most = count;
      }
    }
    return best;
  }
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

Counts countColours(const Picture& picture, const Rect& rect) {
  Counts counts;
  const int x0 = static_cast<int>(rect.x + 0.5), y0 = static_cast<int>(rect.y + 0.5);
  const int x1 = static_cast<int>(rect.x + rect.width + 0.5);
  const int y1 = static_cast<int>(rect.y + rect.height + 0.5);
  for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) {
      ++counts.pixels[picture.at(x, y)];
      ++counts.total;
    }
  }
  return counts;
}

// The 80 x 25 cells in the pictures.
struct Grid {
  double x = 0, y = 0, cellWidth = 0, cellHeight = 0;
  Rect cells(int firstRow, int lastRow, int firstColumn, int lastColumn) const {
    return {x + (firstColumn - 1) * cellWidth, y + (firstRow - 1) * cellHeight,
            (lastColumn - firstColumn + 1) * cellWidth, (lastRow - firstRow + 1) * cellHeight};
  }
};

// Where a band of changed pixels lies along one axis: the first and last
// line with at least half as many changed pixels as the fullest.
std::pair<int, int> band(const std::vector<int>& profile) {
  const int fullest = *std::max_element(profile.begin(), profile.end());
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(profile.size()); ++i) {
    if (fullest > 0 && profile[i] * 2 >= fullest) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

// The program's last screen is 80 x 25 cells of one blue on a terminal that
// was empty before: the cells are where the two pictures differ.
std::optional<Grid> findGrid(const Picture& before, const Picture& after) {
  if (before.width != after.width || before.height != after.height) return std::nullopt;
  std::vector<int> rows(after.height), columns(after.width);
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.at(x, y) != after.at(x, y)) {
        ++rows[y];
        ++columns[x];
      }
    }
  }
  const auto [top, bottom] = band(rows);
  const auto [left, right] = band(columns);
  if (top < 0 || left < 0) return std::nullopt;
  Grid grid{static_cast<double>(left), static_cast<double>(top), (right - left + 1) / 80.0,
            (bottom - top + 1) / 25.0};
  if (grid.cellWidth < 4 || grid.cellHeight < 6) return std::nullopt;
  return grid;
}

// The contrast of a text: its background is the most frequent colour; its
// glyphs are the colour that stands out most from it (antialiased edges lie
// in between), among those seen in more than one pixel.
struct Measured {
  double contrast = 0;
  unsigned foreground = 0, background = 0;
};

Measured measure(const Picture& picture, const Rect& rect) {
  const Counts counts = countColours(picture, rect);
  Measured result;
  result.background = counts.dominant();
  for (const auto& [colour, count] : counts.pixels) {
    if (colour == result.background || count < 2) continue;
    const double contrast = quobex::testing::contrastRatio(colour, result.background);
    if (contrast > result.contrast) {
      result.contrast = contrast;
      result.foreground = colour;
    }
  }
  if (result.contrast == 0) result.contrast = 1;
  return result;
}

// Over several captures (blinking text shows in some): the best reading.
Measured measureBest(const std::vector<Picture>& pictures, const Rect& rect) {
  Measured best;
  for (const Picture& picture : pictures) {
    const Measured m = measure(picture, rect);
    if (m.contrast > best.contrast) best = m;
  }
  return best;
}

// The cursor's shape in one capture of its cell, against the colour the
// cell shows without it.
std::string shapeIn(const Picture& picture, const Rect& cell, unsigned blank) {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, marked = 0, total = 0;
  const int x0 = static_cast<int>(cell.x + 0.5), y0 = static_cast<int>(cell.y + 0.5);
  const int x1 = static_cast<int>(cell.x + cell.width + 0.5);
  const int y1 = static_cast<int>(cell.y + cell.height + 0.5);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ++total;
      if (picture.at(x, y) == blank) continue;
      ++marked;
      left = std::min(left, x - x0);
      right = std::max(right, x - x0);
      top = std::min(top, y - y0);
      bottom = std::max(bottom, y - y0);
    }
  }
  if (marked < 3) return "";
  const double width = right - left + 1, height = bottom - top + 1;
  if (height <= 0.35 * cell.height && bottom >= 0.6 * cell.height) return "underline";
  if (width <= 0.35 * cell.width && left <= 0.3 * cell.width) return "bar";
  const double fill = marked / (width * height);
  return fill >= 0.6 ? "block" : "hollow block";
}

// Steady or blinking, from captures over more than one blink period.
std::string cursorShape(const std::vector<Picture>& pictures, const Rect& cell, unsigned blank) {
  std::map<std::string, int> seen;
  for (const Picture& picture : pictures) ++seen[shapeIn(picture, cell, blank)];
  std::string shape;
  for (const auto& [name, count] : seen) {
    if (!name.empty() && (shape.empty() || count > seen[shape])) shape = name;
  }
  if (shape.empty()) return "none shown";
  return (seen.count("") ? "blinking " : "steady ") + shape;
}

class Session {
 public:
  Session(const std::string& display, const std::string& directory)
      : display_(display), directory_(directory) {}

  Picture snap() const {
    Picture picture;
    quobex::testing::captureWindow(display_, "root", picture);
    return picture;
  }
  std::vector<Picture> snapMany(int count = 10) const {
    std::vector<Picture> pictures;
    for (int i = 0; i < count; ++i) {
      pictures.push_back(snap());
      std::this_thread::sleep_for(170ms);
    }
    return pictures;
  }
  // The window under the pointer takes the keyboard's focus, as a click
  // would give it: terminals draw an unfocused cursor hollow.
  void focus() const {
    std::string windows;
    quobex::testing::capture(
        "DISPLAY=" + display_ + " xdotool search --maxdepth 1 --onlyvisible --name ''", windows);
    while (!windows.empty() && windows.back() == '\n') windows.pop_back();
    const std::string last = windows.substr(windows.rfind('\n') + 1);
    if (last.empty()) return;
    std::string ignored;
    quobex::testing::capture(
        "DISPLAY=" + display_ + " xdotool mousemove 150 120 windowfocus " + last, ignored);
  }
  void key(const std::string& names) const {
    std::string ignored;
    quobex::testing::capture(
        "DISPLAY=" + display_ + " xdotool mousemove 150 120 key --delay 40 " + names, ignored);
  }
  bool waitForFile(const std::string& name, std::chrono::seconds limit) const {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (std::filesystem::exists(directory_ + "/" + name)) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // Waits until the screen differs from `from` in many pixels, then a
  // little more for the terminal to finish drawing.
  bool waitForChange(const Picture& from, std::chrono::seconds limit = 15s) const {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      const Picture now = snap();
      int changed = 0;
      if (now.width == from.width && now.height == from.height) {
        for (std::size_t i = 0; i < now.pixels.size(); i += 3) {
          changed += now.pixels.compare(i, 3, from.pixels, i, 3) != 0;
        }
      }
      if (changed > 2000) {
        std::this_thread::sleep_for(600ms);
        return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

 private:
  std::string display_;
  std::string directory_;
};

struct Row {
  std::string terminal, term, failure;
  std::map<std::string, Measured> texts;
  std::string cursorBefore, cursorAfter;
};

Row runOne(const Terminal& terminal, const std::string& quobex, const std::string& display,
           const std::string& directory) {
  Row row{terminal.name, "", "", {}, "", ""};
  std::filesystem::remove_all(directory + "/run");
  std::filesystem::create_directories(directory + "/run");
  const std::string run = directory + "/run";
  const std::string command = (terminal.before.empty() ? "" : terminal.before + "; ") +
                              "echo \"$TERM\" > '" + run + "/term'; while [ ! -e '" + run +
                              "/go' ]; do sleep 0.1; done; '" + quobex + "'; echo $? > '" + run +
                              "/status'; sleep 600";
  pid_t pid = quobex::testing::spawn(terminal.arguments(command),
                                     {"DISPLAY=" + display, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                      "COLORTERM=", "TERM=", "LIBGL_ALWAYS_SOFTWARE=1"},
                                     run + "/terminal.log");
  const Session session(display, run);
  const auto fail = [&](const std::string& why) {
    row.failure = why;
    quobex::testing::stopSession(pid);
    std::string ignored;
    quobex::testing::capture("tmux -L quobex-contrast kill-server 2>/dev/null", ignored);
    return row;
  };
  if (!session.waitForFile("term", 60s)) return fail("the terminal did not start");
  row.term = quobex::testing::fileBytes(run + "/term");
  if (!row.term.empty() && row.term.back() == '\n') row.term.pop_back();
  std::this_thread::sleep_for(1500ms);
  session.focus();
  std::this_thread::sleep_for(300ms);
  const std::vector<Picture> before = session.snapMany();

  std::map<Moment, std::vector<Picture>> moments;
  {
    std::FILE* go = std::fopen((run + "/go").c_str(), "w");
    if (go) std::fclose(go);
  }
  if (!session.waitForChange(before.front())) return fail("the program's screen never showed");
  moments[Moment::Dialog] = session.snapMany(3);
  session.key("A c m e Return");
  if (!session.waitForChange(moments[Moment::Dialog].back())) return fail("no form");
  moments[Moment::Form] = session.snapMany(3);
  session.key("Return");
  if (!session.waitForChange(moments[Moment::Form].back())) return fail("no question");
  moments[Moment::Question] = session.snapMany();
  session.key("y");
  if (!session.waitForChange(moments[Moment::Question].back())) return fail("no result");
  moments[Moment::Result] = session.snapMany(3);
  session.key("x");
  std::this_thread::sleep_for(800ms);
  session.key("Escape");
  if (!session.waitForFile("status", 15s)) return fail("the program did not end");
  std::this_thread::sleep_for(800ms);
  const std::vector<Picture> after = session.snapMany();

  const auto grid = findGrid(before.front(), after.front());
  if (!grid) return fail("the program's 80 x 25 cells were not found");
  for (const Text& text : kTexts) {
    row.texts[text.name] =
        measureBest(moments[text.moment],
                    grid->cells(text.firstRow, text.lastRow, text.firstColumn, text.lastColumn));
  }
  const Rect home = grid->cells(1, 1, 1, 1);
  row.cursorBefore =
      cursorShape(before, home, countColours(before.front(), grid->cells(1, 1, 2, 12)).dominant());
  row.cursorAfter =
      cursorShape(after, home, countColours(after.front(), grid->cells(2, 2, 2, 12)).dominant());
  quobex::testing::stopSession(pid);
  std::string ignored;
  quobex::testing::capture("tmux -L quobex-contrast kill-server 2>/dev/null", ignored);
  return row;
}

double pcContrast(const Text& text) {
  return quobex::testing::contrastRatio(kPcColours[text.foreground], kPcColours[text.background]);
}

bool readsWell(const Text& text, double contrast) {
  const double pc = pcContrast(text);
  return contrast >= 0.85 * pc && (pc < 4.5 || contrast >= 4.5);
}

void printTable(const std::vector<Row>& rows) {
  std::printf("%-15s %-22s", "terminal", "TERM");
  for (const Text& text : kTexts) std::printf(" %8s", text.name);
  std::printf("  cursor before -> after the end\n");
  std::printf("%-15s %-22s", "PC colours", "");
  for (const Text& text : kTexts) std::printf(" %8.2f", pcContrast(text));
  std::printf("\n");
  for (const Row& row : rows) {
    std::printf("%-15s %-22s", row.terminal.c_str(), row.term.c_str());
    if (!row.failure.empty()) {
      std::printf(" %s\n", row.failure.c_str());
      continue;
    }
    for (const Text& text : kTexts) {
      const double contrast = row.texts.at(text.name).contrast;
      std::printf(" %7.2f%s", contrast, readsWell(text, contrast) ? " " : "!");
    }
    std::printf("  %s -> %s\n", row.cursorBefore.c_str(), row.cursorAfter.c_str());
  }
  std::printf(
      "! marks a text below 85 %% of the PC's contrast, or below 4.5:1 where the PC reaches it\n");
  std::printf("colours of the result rows and (y/n), glyphs on background:\n");
  for (const Row& row : rows) {
    if (!row.failure.empty()) continue;
    const Measured& result = row.texts.at("result");
    const Measured& question = row.texts.at("(y/n)");
    std::printf("  %-15s result #%06x on #%06x   (y/n) #%06x on #%06x\n", row.terminal.c_str(),
                result.foreground, result.background, question.foreground, question.background);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUOBEX [TERMINAL...]\n", argv[0]);
    return 2;
  }
  const std::string quobex = std::filesystem::absolute(argv[1]).string();
  char pattern[] = "/tmp/quobex-contrast-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string directory = pattern;
  // GNU screen's settings: its defaults, and background-colour erase on;
  // without detaching when its window goes, so that nothing stays behind.
  for (const auto& [name, settings] : {std::pair{"/screenrc", "autodetach off\n"},
                                       {"/screenrc-bce", "autodetach off\ndefbce on\n"}}) {
    std::FILE* rc = std::fopen((directory + name).c_str(), "w");
    if (rc != nullptr) {
      std::fputs(settings, rc);
      std::fclose(rc);
    }
  }
  std::vector<Row> rows;
  {
    const quobex::testing::VirtualDisplay display(directory);
    if (!display.ready()) {
      std::fprintf(stderr, "the virtual X server (Xvfb) could not start\n");
      return 1;
    }
    for (const Terminal& terminal : terminals(directory)) {
      const bool chosen =
          argc == 2 || std::find(argv + 2, argv + argc, terminal.name) != argv + argc;
      if (!chosen) continue;
      if (!installed(terminal.binary)) {
        rows.push_back({terminal.name, "", "not installed", {}, "", ""});
        continue;
      }
      std::fprintf(stderr, "%s...\n", terminal.name.c_str());
      rows.push_back(runOne(terminal, quobex, display.name(), directory));
    }
  }
  printTable(rows);
  std::filesystem::remove_all(directory);
  return 0;
}
