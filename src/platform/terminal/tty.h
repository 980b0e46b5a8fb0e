// The few calls made to the controlling terminal, kept in one place.
#pragma once

#include <string_view>

namespace quobex {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The terminal the program talks to, opened for reading and writing: the
// controlling terminal; without one (a new session), the terminal standard
// input or else standard output is; -1 when there is none.
int openTerminal();
TerminalSize terminalSize(int fd);

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace quobex
