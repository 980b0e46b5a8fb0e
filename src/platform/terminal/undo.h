// Every change the program makes to the terminal is recorded here with its
// undo when it is made; every end runs the undos, newest first. A copy is
// kept where a crash signal handler can reach it.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <vector>

namespace quobex {

class TerminalUndo {
 public:
  explicit TerminalUndo(int fd) : fd_(fd) {}
  ~TerminalUndo();
  TerminalUndo(const TerminalUndo&) = delete;
  TerminalUndo& operator=(const TerminalUndo&) = delete;

  // Bytes that undo a mode the program switched on; the number returned
  // names the entry for replaceBytes until the undos run.
  std::size_t pushBytes(std::string undo);
  // What is to be given back became known later (the terminal's answer).
  void replaceBytes(std::size_t entry, std::string undo);
  // The terminal modes as they were before the program changed them.
  void pushModes(const termios& saved);
  // Runs every undo, newest first, and forgets them.
  void runAll();
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::string bytes;
    std::optional<termios> modes;
  };
  void publishForCrash() const;

  int fd_;
  std::vector<Entry> entries_;
};

// Gives the terminal back from the copy kept for crashes, with
// async-signal-safe calls only. Runs at most once.
void restoreTerminalAfterCrash();

}  // namespace quobex
