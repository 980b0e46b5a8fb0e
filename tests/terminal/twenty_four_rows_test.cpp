// The program in a terminal of 80 x 24 (most terminals open at that size,
// and tmux's status line makes one of an 80 x 25 window): every step of a
// journey shows, cell by cell, rows 1 to 24 of what it shows at 80 x 25,
// and while the function-key line is on, rows 2 to 25, so that it can be
// read and switched off again.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_program.h"
#include "support/tmux_session.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// A cell as the terminal shows it: glyph, colours, blink.
struct ShownCell {
  std::string glyph;
  std::string colours;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// Rows of cells and the cursor, as one terminal showed them after a step.
struct Shown {
  std::vector<std::vector<ShownCell>> rows;
  int cursorRow = 0, cursorColumn = 0;
  bool cursorVisible = false;
};

std::string colourText(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return "default";
  if (VTERM_COLOR_IS_INDEXED(&colour)) return std::to_string(colour.indexed.idx);
  return std::to_string((colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue);
}

Shown shownBy(const Emulator& emulator) {
  Shown shown;
  for (int row = 1; row <= emulator.rows(); ++row) {
    std::vector<ShownCell> cells;
    for (int column = 1; column <= emulator.columns(); ++column) {
      const VTermScreenCell cell = emulator.cell(row, column);
      const char32_t c = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const bool blank = c == U' ';
      cells.push_back({std::to_string(static_cast<unsigned>(c)),
                       (blank ? std::string() : colourText(cell.fg) + "/") + colourText(cell.bg) +
                           (cell.attrs.blink ? " blink" : "")});
    }
    shown.rows.push_back(cells);
  }
  shown.cursorRow = emulator.cursor().row + 1;
  shown.cursorColumn = emulator.cursor().col + 1;
  shown.cursorVisible = emulator.cursorVisible();
  return shown;
}

// Rows `first` to `first + count - 1` of `wide` against rows 1 to `count`
// of `narrow`, cell by cell, and the cursor moved up with them.
void expectSameRows(const Shown& wide, const Shown& narrow, int first, int count,
                    const std::string& what) {
  int faults = 0;
  for (int row = 1; row <= count && faults < 5; ++row) {
    for (std::size_t column = 0; column < narrow.rows[row - 1].size() && faults < 5; ++column) {
      const ShownCell& want = wide.rows[first + row - 2][column];
      const ShownCell& got = narrow.rows[row - 1][column];
      if (want == got) continue;
      ADD_FAILURE() << what << ": row " << row << " column " << column + 1 << " shows " << got.glyph
                    << " " << got.colours << ", at 80 x 25 row " << first + row - 1 << " shows "
                    << want.glyph << " " << want.colours;
      ++faults;
    }
  }
  EXPECT_EQ(narrow.cursorVisible, wide.cursorVisible) << what;
  if (wide.cursorVisible) {
    EXPECT_EQ(narrow.cursorRow, wide.cursorRow - first + 1) << what;
    EXPECT_EQ(narrow.cursorColumn, wide.cursorColumn) << what;
  }
}

// One key of a journey and a text on the screen that tells its frame came
// (empty: the step changes no text).
struct Step {
  std::string keys;
  std::string shows;
  int firstRowAt24;  // the row of the 80 x 25 screen on the top row at 80 x 24
};

// Waits until a terminal of the program's size shows the step's text, then
// for the output to go quiet.
Shown afterStep(PtyProgram& program, int rows, const Step& step) {
  const auto deadline = Clock::now() + kDeadline;
  for (;;) {
    Emulator emulator(EmulatorOptions{rows, kScreenColumns, true});
    emulator.feed(program.output());
    if (step.shows.empty() || emulator.shows(step.shows)) break;
    if (Clock::now() > deadline) {
      ADD_FAILURE() << rows << " rows never show " << step.shows;
      break;
    }
    program.waitFor("never sent", std::chrono::milliseconds(50));
  }
  program.waitFor("never sent", std::chrono::milliseconds(250));
  Emulator emulator(EmulatorOptions{rows, kScreenColumns, true});
  emulator.feed(program.output());
  return shownBy(emulator);
}

// The same keys in both terminals, each screen compared after each step.
void expectTheSameJourney(const std::vector<Step>& steps) {
  PtyProgram wide(80, 25);
  PtyProgram narrow(80, 24);
  for (const Step& step : steps) {
    wide.send(step.keys);
    narrow.send(step.keys);
    const Shown at25 = afterStep(wide, 25, step);
    const Shown at24 = afterStep(narrow, 24, step);
    expectSameRows(at25, at24, step.firstRowAt24, 24, ::testing::PrintToString(step.keys));
    if (::testing::Test::HasFailure()) return;
  }
  for (PtyProgram* program : {&wide, &narrow}) {
    const int status = program->waitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(sameModes(program->modes(), program->modesBefore()));
  }
}

constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";

TEST(TwentyFourRowsTest, TheWholeJourneyShowsRowsOneTo24OfThe80x25Screens) {
  expectTheSameJourney({
      {"", "Type customer's name:", 1},
      {"Acme", "? Acme", 1},
      {"\r", "Move to next field", 1},
      {std::string(kDown) + kDown + kDown + kRight, "[   85 ] Mb", 1},
      {"\x1b[A", "", 1},
      {"\r", "Ready to Calculate", 1},
      {"y", "kilobytes)", 1},
      {" ", "", 1},
      {"\r", "Ready to Calculate", 1},
      {"n", "", 1},
      {"\x1b", "", 1},
  });
}

// CTRL+T while the name is typed: the key line on row 25, which the
// terminal shows on its last row, the rest moved up by one; the keys typed
// meanwhile count; CTRL+T again, and it is 80 x 25's rows 1 to 24 again.
// Left on, the line stays through the form, and the end switches it off.
TEST(TwentyFourRowsTest, TheKeyLineCanBeReadAndSwitchedOffAgain) {
  expectTheSameJourney({
      {"", "Type customer's name:", 1},
      {"Bo", "? Bo", 1},
      {"\x14", "1       2", 2},
      {"b", "? Bob", 2},
      {"\x14", "", 1},
      {"\x14", "1       2", 2},
      {"\r", "Move to next field", 2},
      {kDown, "", 2},
      {"\x1b", "", 1},
  });
}

// A tmux client attached to a session in a terminal of its own, its output
// read and thrown away, with the status line on: the session's window takes
// the client's size less the status line.
class StatusLineClient {
 public:
  StatusLineClient(const std::string& session, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::execlp("tmux", "tmux", "-L", session.c_str(), "-f", "/dev/null", "attach-session", "-t",
               session.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 50) > 0 && ::read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
    // The session has a server of its own, named after it.
    const std::string tmux = "tmux -L " + session + " -f /dev/null ";
    const std::string commands = tmux + "set-option -t " + session + " status on && " + tmux +
                                 "resize-window -A -t " + session + " >/dev/null 2>&1";
    for (int attempt = 0; attempt < 50 && std::system(commands.c_str()) != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~StatusLineClient() {
    stop_ = true;
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    reader_.join();
    ::close(master_);
  }
  StatusLineClient(const StatusLineClient&) = delete;
  StatusLineClient& operator=(const StatusLineClient&) = delete;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// tmux with its status line: a window of 80 x 25 gives the program a pane
// of 80 x 24, which shows rows 1 to 24 of the program's 80 x 25 screens; the
// result row's blanks keep no blink of the question.
TEST(TwentyFourRowsTest, InTmuxWithItsStatusLineTheJourneyShowsAsAt80x25) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession wide(QUOBEX_BINARY, utf8Terminal());
  TmuxSession narrow(QUOBEX_BINARY, utf8Terminal());
  const StatusLineClient client(narrow.name(), 80, 25);
  ASSERT_TRUE(wide.waitForText(7, "Type customer's name:"));
  ASSERT_EQ(narrow.screenRows().size(), 24u);
  ASSERT_TRUE(narrow.waitForText(7, "Type customer's name:"));
  struct TmuxStep {
    std::string keys;  // tmux send-keys notation
    int row;
    std::string text;  // on that row once the step is drawn
  };
  const TmuxStep steps[] = {
      {"-l Acme", 7, "? Acme"},
      {"Enter", 5, "Move to next field"},
      {"Down", 0, ""},
      {"Right", 13, "[   9 ]"},
      {"Enter", 22, "Ready to Calculate"},
      {"-l y", 23, "kilobytes)"},
      {"-l x", 22, std::string(60, ' ')},
      {"Escape", 0, ""},
  };
  for (const TmuxStep& step : steps) {
    for (TmuxSession* session : {&wide, &narrow}) {
      session->sendKeys(step.keys);
      if (step.row > 0) {
        EXPECT_TRUE(session->waitForText(step.row, step.text)) << step.keys;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
    }
    if (step.keys == "Escape") break;
    const auto at25 = wide.screenCells();
    const auto at24 = narrow.screenCells();
    for (int row = 0; row < 24; ++row) {
      ASSERT_EQ(at24[row].size(), at25[row].size()) << step.keys << " row " << row + 1;
      for (std::size_t column = 0; column < at25[row].size(); ++column) {
        const TerminalCell& want = at25[row][column];
        const TerminalCell& got = at24[row][column];
        EXPECT_TRUE(got.glyph == want.glyph && got.foreground == want.foreground &&
                    got.background == want.background && got.blink == want.blink)
            << step.keys << ": row " << row + 1 << " column " << column + 1;
      }
    }
    EXPECT_EQ(narrow.cursorRow(), wide.cursorRow()) << step.keys;
    EXPECT_EQ(narrow.cursorColumn(), wide.cursorColumn()) << step.keys;
    // The result's lines cover columns 20 to 62 of row 22 (the question's
    // blinking blanks go on to column 65) and 20 to 65 of row 23.
    if (step.text == "kilobytes)") {
      for (const auto& [row, last] : {std::pair{22, 62}, std::pair{23, 65}}) {
        for (int column = 20; column <= last; ++column) {
          EXPECT_FALSE(at24[row - 1][column - 1].blink) << "row " << row << " column " << column;
        }
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(wide.waitForExit(), 0);
  EXPECT_EQ(narrow.waitForExit(), 0);
  EXPECT_EQ(narrow.sttyAfter(), narrow.sttyBefore());
}

}  // namespace
}  // namespace quobex
