// Runs the program in a real terminal (a detached tmux session on a tmux
// server of its own, without the user's configuration) for end-to-end tests: type keys, read the
// screen with its colours, collect the exit status and the terminal modes before and after.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quobex::testing {

// One cell as the terminal shows it. Colours are SGR colour numbers as tmux
// reports them: 0-7 normal, 8-15 bright, -1 the default.
struct TerminalCell {
  std::string glyph = " ";  // UTF-8
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
};

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::string term;                      // TERM inside; empty: tmux's own
  std::vector<std::string> environment;  // NAME=value pairs
  std::string workingDirectory;          // empty: a fresh temporary directory
  std::string stdinFile;                 // redirect standard input from this file
};

// The terminal most tests assume: a UTF-8 locale and the 16 ANSI colours
// (COLORTERM empty).
inline TmuxOptions utf8Terminal() {
  TmuxOptions options;
  options.environment = {"COLORTERM=", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  options.term = "screen";  // 16 colours, no background-colour erase
  return options;
}

class TmuxSession {
 public:
  // Starts `command` (a program and its arguments, as a shell command line)
  // in a new session.
  TmuxSession(const std::string& command, TmuxOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux send-keys notation ("Down", "Enter", "Escape", "C-c") or literal text.
  void sendKeys(const std::string& keys);
  void typeText(const std::string& text);

  // The screen as plain text rows.
  std::vector<std::string> screenRows();
  std::string row(int row);  // 1-based
  // The screen with colours.
  std::vector<std::vector<TerminalCell>> screenCells();
  // 1-based cursor position and visibility.
  int cursorRow();
  int cursorColumn();

  // Waits until a row contains the text; false on timeout.
  bool waitForText(int row, const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool waitForScreen(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until the program has ended; its exit status, or -1 on timeout.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The program's process id (0 before it started).
  int programPid();

  // `stty -g` as it was before the program started and after it ended.
  std::string sttyBefore();
  std::string sttyAfter();
  // The session's name, for tmux commands of a test's own.
  const std::string& name() const { return name_; }
  // The temporary directory the program runs in.
  const std::string& directory() const { return directory_; }
  void resize(int columns, int rows);

 private:
  std::string tmux(const std::string& arguments);
  std::string readFile(const std::string& name);

  std::string name_;    // the session's, and its server's
  std::string socket_;  // the server's socket
  std::string directory_;
  bool ownDirectory_ = false;
};

// True when tmux can be run here.
bool tmuxAvailable();

}  // namespace quobex::testing
