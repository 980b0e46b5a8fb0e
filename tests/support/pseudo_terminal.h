// A pseudo-terminal for the tests: the terminal side, which a display or a
// program uses as its terminal, and the master side, where the test types,
// reads what was written, and looks at the terminal's modes as the kernel
// keeps them.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace quobex::testing {

inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag;
}

inline bool isRaw(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (modes.c_iflag & ICRNL) == 0;
}

class PseudoTerminal {
 public:
  // A terminal of that size in the system's usual modes, or in `modes`.
  explicit PseudoTerminal(int columns = 80, int rows = 25, const termios* modes = nullptr) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::openpty(&master_, &terminal_, nullptr, modes, &size), 0) << "openpty";
    // The modes as they are before anyone could change them.
    ::tcgetattr(terminal_, &before_);
  }
  ~PseudoTerminal() {
    closeMaster();
    closeTerminal();
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  int terminalSide() const { return terminal_; }
  // The test's own copy of the terminal side, once a child has taken it.
  void closeTerminal() {
    if (terminal_ >= 0) ::close(terminal_);
    terminal_ = -1;
  }
  // Closes the master under whoever uses the terminal, as closing the
  // window does.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Bytes typed at the terminal.
  void type(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // Appends what was written to the terminal and waits no longer than the
  // timeout for it; false when nothing came.
  bool readSome(std::string& into, int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[8192];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // Everything written to the terminal since the last call, once it has
  // been quiet for 20 ms.
  std::string sent() {
    std::string bytes;
    while (readSome(bytes, 20)) {
    }
    return bytes;
  }

  termios modes() const {
    termios now{};
    ::tcgetattr(master_, &now);
    return now;
  }
  const termios& modesBefore() const { return before_; }
  bool modesAsBefore() const { return sameModes(modes(), before_); }
  // Sets the modes from outside, as a shell does when it takes the terminal
  // back from a stopped job.
  void setModes(const termios& modes) { ::tcsetattr(master_, TCSANOW, &modes); }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  termios before_{};
};

}  // namespace quobex::testing
