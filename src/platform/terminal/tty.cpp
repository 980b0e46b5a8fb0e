/*
 * Finds and opens the terminal, asks its size, and closes descriptors through a move-only owner.
 */
#include "platform/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/system_calls.h"

namespace quobex {

int openTerminal() {
  const int controlling = sys::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controlling >= 0) return controlling;
  for (const int standard : {STDIN_FILENO, STDOUT_FILENO}) {
    if (::isatty(standard) != 1) continue;
    // Opened again by its name: standard input may be open for reading only.
    const char* name = ::ttyname(standard);
    const int opened = name ? sys::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    // If the name cannot be opened, a duplicate of the standard descriptor is returned instead, so
    // the caller may close the result without closing standard input or output.
    return opened >= 0 ? opened : ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
  }
  return -1;
}

TerminalSize terminalSize(int fd) {
  winsize size{};
  // On failure the size is 0 by 0.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    // Leaves the source empty, so its destructor does not close the descriptor again.
    other.fd_ = -1;
  }
  return *this;
}

}  // namespace quobex
