// The terminal display on a pseudo-terminal in this process: what it sends
// when it takes the terminal, presents, rings and gives the terminal back.
#include "platform/terminal_display.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/vterm_screen.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// Runs the terminal display on the slave side of a pseudo-terminal and reads on the master side
// what it wrote. The modes are noted when the terminal is opened, so that a test can tell later
// whether they were given back. Each call of sent() drains the output, which ties bytes to the
// step that caused them. The tests declare the terminal before the display, so the display is
// destroyed first, while the descriptors are still open.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ::tcgetattr(slave_, &before_);
  }
  ~PseudoTerminal() {
    ::close(master_);
    ::close(slave_);
  }
  int slave() const { return slave_; }
  // Everything written to the terminal since the last call.
  std::string sent() {
    std::string bytes;
    pollfd fd{master_, POLLIN, 0};
    char buffer[8192];
    // Reads until nothing has arrived for 20 ms, so a silent terminal costs that wait and gives an
    // empty string.
    while (::poll(&fd, 1, 20) > 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  termios modes() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }
  bool modesAsBefore() const {
    const termios now = modes();
    // Only the four flag words are compared; control characters and line speeds are left out.
    return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
           now.c_lflag == before_.c_lflag && now.c_cflag == before_.c_cflag;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

ScreenImage imageWithText(const std::string& text, bool cursorVisible) {
  ScreenImage image;
  // The text must fit into one row, as the column simply counts up from 1.
  for (std::size_t i = 0; i < text.size(); ++i) {
    image.at(1, 1 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x1E};
  }
  image.cursor = DisplayCursor{3, 5, cursorVisible, 1, 12};
  return image;
}

TEST(TerminalDisplayTest, TakesRawModeAsksForTheKeyboardProtocolAndGivesEverythingBack) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.slave(), TerminalDisplayOptions{});
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  // The first request asks for the keyboard protocol flags, the second for the device attributes.
  // Terminals commonly answer the second, so its reply arriving alone shows that the protocol is
  // not supported.
  EXPECT_EQ(terminal.sent(), "\x1b[?u\x1b[c");

  const ScreenImage image = imageWithText("QUOBEX", false);
  display.present(image);
  Emulator emulator;
  emulator.feed(terminal.sent());
  EXPECT_EQ(emulator.rowText(1).substr(0, 6), "QUOBEX");
  EXPECT_FALSE(emulator.cursorVisible());

  // The test plays the part of the caller that has seen the reply. Only now is the protocol
  // switched on, and restore must later undo it with the matching pop sequence.
  display.keyboardProtocolAnswered();
  EXPECT_EQ(terminal.sent(), "\x1b[>1u");

  display.restore();
  const std::string end = terminal.sent();
  EXPECT_NE(end.find("\x1b[<u"), std::string::npos);
  EXPECT_NE(end.find("\x1b[?25h"), std::string::npos);  // the cursor shown again
  EXPECT_NE(end.find("\x1b[0m"), std::string::npos);    // normal colours
  EXPECT_TRUE(terminal.modesAsBefore());
  display.restore();  // a second restore changes nothing
  EXPECT_EQ(terminal.sent(), "");
}

TEST(TerminalDisplayTest, BellGoesWithTheNextPresentAndAnUnchangedScreenCostsNothing) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.slave(), TerminalDisplayOptions{});
  const ScreenImage image = imageWithText("A", true);
  display.present(image);
  // Drains the first frame, so that the next check sees only what the second present sends.
  terminal.sent();
  display.present(image);
  EXPECT_EQ(terminal.sent(), "");
  display.bell();
  display.present(image);
  EXPECT_EQ(terminal.sent(), "\a");
  display.restore();
  EXPECT_NE(terminal.sent().find("\x1b[0 q"), std::string::npos);  // the terminal's cursor shape
}

TEST(TerminalDisplayTest, SuspendGivesTheTerminalBackAndResumeRepaintsEverything) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.slave(), TerminalDisplayOptions{});
  display.present(imageWithText("QUOBEX", true));
  terminal.sent();
  display.suspend();
  EXPECT_TRUE(terminal.modesAsBefore());
  display.present(imageWithText("QUOBEY", true));  // kept, not drawn
  EXPECT_EQ(terminal.sent().find("QUOBEY"), std::string::npos);
  display.resume();
  EXPECT_NE(terminal.modes().c_lflag & ICANON, ICANON);
  // A new emulator starts blank, so sending just the changed last letter would not give the full
  // word; the whole screen has to be painted again.
  Emulator emulator;
  emulator.feed(terminal.sent());
  EXPECT_EQ(emulator.rowText(1).substr(0, 6), "QUOBEY");
  display.restore();
  EXPECT_TRUE(terminal.modesAsBefore());
}

TEST(TerminalDisplayTest, KeepsTheSignalKeysWhenAsked) {
  PseudoTerminal terminal;
  TerminalDisplayOptions options;
  options.keepSignalKeys = true;
  TerminalDisplay display(terminal.slave(), options);
  // ISIG stays set, so CTRL+C still raises its signal, while line editing and echo are off as
  // usual.
  EXPECT_EQ(terminal.modes().c_lflag & ISIG, static_cast<tcflag_t>(ISIG));
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO), 0u);
}

}  // namespace
}  // namespace quobex
