/*
 * Drives a program inside a detached tmux session by running tmux commands through the shell and
 * reading back what they print. The constructor starts a shell script in the pane that runs the
 * program and leaves its process id, exit status and terminal modes as dot files in the working
 * directory. Screen and cursor queries ask tmux each time, while the exit status, process id and
 * modes come from those files. The program runs on its own, so a test waits for a text or the exit
 * before it relies on either.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/file_bytes.h"

namespace quobex::testing {

namespace {

// Reads until the command closes its output, so it returns after the command is done. The exit
// status is dropped: a failing command shows only as missing or empty output, and the exception
// covers just a pipe that could not be opened.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  ::pclose(pipe);
  return output;
}

// Within single quotes the shell treats no character as special except the quote itself, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. The
// result can be quoted again, which the constructor needs for its nested shells.
std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// A newline at the end adds no extra row, but blank lines in between stay, so the index still
// matches the screen row.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Applies one SGR parameter list to the cell pen.
void applySgr(const std::string& parameters, TerminalCell& pen) {
  std::vector<int> values;
  std::stringstream stream(parameters);
  std::string item;
  while (std::getline(stream, item, ';'))
    values.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  // The short form of reset has no parameters at all and means the same as a single 0.
  if (values.empty()) values.push_back(0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      pen = TerminalCell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 5) {
      pen.blink = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = v - 30;
    } else if (v == 39) {
      pen.foreground = -1;
    } else if (v >= 40 && v <= 47) {
      pen.background = v - 40;
    } else if (v == 49) {
      pen.background = -1;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the normal eight: 91 gives 1 + 8 = 9.
      pen.foreground = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen.background = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
      int colour = -1;
      if (values[i + 1] == 5 && i + 2 < values.size()) {
        colour = values[i + 2];
        i += 2;
      } else if (values[i + 1] == 2 && i + 4 < values.size()) {
        // Direct colours start at 256 to stay apart from the palette numbers 0-255: 38;2;255;128;0
        // gives 256 + 16711680 + 32768 + 0 = 16744704.
        colour = 256 + (values[i + 2] << 16) + (values[i + 3] << 8) + values[i + 4];
        i += 4;
      }
      (v == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

// tmux writes each row's colours as changes from the end of the row before,
// so the pen carries over from row to row.
std::vector<TerminalCell> parseRow(const std::string& line, TerminalCell& pen) {
  std::vector<TerminalCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      // A control sequence runs to its first byte from 0x40 to 0x7E. Those ending in m change the
      // pen; others are skipped and make no cell. A sequence cut off by the end of the line ends
      // the loop.
      std::size_t end = i + 2;
      while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
      if (end < line.size() && line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), pen);
      i = end + 1;
      continue;
    }
    // The lead byte tells how many bytes the UTF-8 character has, so a box-drawing character of
    // three bytes becomes one cell.
    std::size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    TerminalCell cell = pen;
    cell.glyph = line.substr(i, length);
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

// Tells apart the sessions of one test process; the process id in the name tells apart processes
// running at once.
std::atomic<int> sessionCounter{0};

}  // namespace

bool tmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, TmuxOptions options) {
  name_ = "quobex-test-" + std::to_string(::getpid()) + "-" + std::to_string(sessionCounter++);
  if (options.workingDirectory.empty()) {
    char pattern[] = "/tmp/quobex-e2e-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    ownDirectory_ = true;
  } else {
    directory_ = options.workingDirectory;
  }
  std::string script = "cd " + shellQuoted(directory_) + " || exit 1; stty -g > .stty-before; ";
  for (const auto& assignment : options.environment)
    script += "export " + shellQuoted(assignment) + "; ";
  if (!options.term.empty()) script += "export TERM=" + shellQuoted(options.term) + "; ";
  // The program replaces the inner shell, so that shell's pid is the program's.
  script += "sh -c " + shellQuoted("echo $$ > .pid; exec " + command);
  // The redirection applies to the inner shell only, so both stty calls still read the terminal.
  if (!options.stdinFile.empty()) script += " < " + shellQuoted(options.stdinFile);
  // The status file is moved into place last, so whoever finds it reads a whole number and the
  // modes afterwards are already saved. The sleep keeps the pane open, and with it the program's
  // final screen.
  script += "; echo $? > .status.tmp; stty -g > .stty-after; mv .status.tmp .status; sleep 600";
  tmux("new-session -d -s " + name_ + " -x " + std::to_string(options.columns) + " -y " +
       std::to_string(options.rows) + " " + shellQuoted("sh -c " + shellQuoted(script)));
  // The status line takes a row from the window, so it goes before the window is set to the full
  // size.
  tmux("set-option -t " + name_ + " status off");
  tmux("resize-window -t " + name_ + " -x " + std::to_string(options.columns) + " -y " +
       std::to_string(options.rows));
  // Asked while the server runs, as the destructor needs the path after the server is gone.
  const std::vector<std::string> socket = splitLines(tmux("display-message -p '#{socket_path}'"));
  if (!socket.empty()) socket_ = socket.front();
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  // The server leaves its socket behind.
  if (!socket_.empty()) ::unlink(socket_.c_str());
  // A directory given by the test is left in place with the dot files in it.
  if (ownDirectory_) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

// Every session on a server of its own (its socket named after the
// session) that reads no configuration file, so neither the user's tmux
// server nor the user's settings reach the tests.
std::string TmuxSession::tmux(const std::string& arguments) {
  return run("tmux -L " + name_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

std::string TmuxSession::readFile(const std::string& name) {
  return fileBytes(directory_ + "/" + name);
}

// The keys go unquoted, so the shell splits "Down Enter" into two keys; characters special to the
// shell need quoting by the caller.
void TmuxSession::sendKeys(const std::string& keys) { tmux("send-keys -t " + name_ + " " + keys); }

void TmuxSession::typeText(const std::string& text) {
  tmux("send-keys -t " + name_ + " -l " + shellQuoted(text));
}

std::vector<std::string> TmuxSession::screenRows() {
  return splitLines(tmux("capture-pane -p -N -t " + name_));
}

std::string TmuxSession::row(int row) {
  const auto rows = screenRows();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
}

std::vector<std::vector<TerminalCell>> TmuxSession::screenCells() {
  std::vector<std::vector<TerminalCell>> cells;
  TerminalCell pen;
  for (const auto& line : splitLines(tmux("capture-pane -p -e -N -t " + name_))) {
    cells.push_back(parseRow(line, pen));
  }
  return cells;
}

// tmux counts from 0, so 24 becomes row 25. A failed query reads as 0 and gives 1.
int TmuxSession::cursorRow() {
  return std::atoi(tmux("display-message -p -t " + name_ + " '#{cursor_y}'").c_str()) + 1;
}

int TmuxSession::cursorColumn() {
  return std::atoi(tmux("display-message -p -t " + name_ + " '#{cursor_x}'").c_str()) + 1;
}

// The screen is looked at once even with a timeout of zero, then about every 20 ms.
bool TmuxSession::waitForText(int wantedRow, const std::string& text,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (row(wantedRow).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool TmuxSession::waitForScreen(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    for (const auto& line : screenRows()) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The number is the shell's own, so a program killed by signal 9 typically gives 137, not -1.
int TmuxSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const std::string status = readFile(".status");
    if (!status.empty()) return std::atoi(status.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return -1;
}

int TmuxSession::programPid() { return std::atoi(readFile(".pid").c_str()); }

// The modes afterwards are complete once waitForExit has returned a status other than its timeout
// value.
std::string TmuxSession::sttyBefore() { return readFile(".stty-before"); }
std::string TmuxSession::sttyAfter() { return readFile(".stty-after"); }

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -t " + name_ + " -x " + std::to_string(columns) + " -y " +
       std::to_string(rows));
}

}  // namespace quobex::testing
