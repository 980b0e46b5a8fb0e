// The terminal's lifecycle as the terminal sees it: a display on a
// pseudo-terminal is sent every event in each phase it can be in, and what
// the terminal shows and which modes it is in say what the event did.
#include "platform/terminal/lifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/display.h"
#include "support/pseudo_terminal.h"
#include "support/vterm_screen.h"

namespace quobex {
namespace {

using testing::Emulator;
using testing::isRaw;
using testing::PseudoTerminal;

constexpr TerminalEvent kEveryEvent[] = {TerminalEvent::Start,    TerminalEvent::Stop,
                                         TerminalEvent::Continue, TerminalEvent::Resize,
                                         TerminalEvent::Crash,    TerminalEvent::End};

ScreenImage imageWithText(const std::string& text) {
  ScreenImage image;
  for (std::size_t i = 0; i < text.size(); ++i) {
    image.at(1, 1 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x1E};
  }
  return image;
}

std::string firstRow(const std::string& sent) {
  Emulator emulator;
  emulator.feed(sent);
  return emulator.rowText(1).substr(0, 6);
}

// Held, a second start asks the terminal nothing again; a resize paints the
// whole screen again; a crash, like the end, gives the terminal back.
TEST(TerminalLifecycleTest, WhileHeld) {
  for (const TerminalEvent end : {TerminalEvent::Crash, TerminalEvent::End}) {
    PseudoTerminal terminal;
    TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
    display.present(imageWithText("QUOBEX"));
    terminal.sent();

    display.handle(TerminalEvent::Start);
    EXPECT_EQ(terminal.sent(), "");
    EXPECT_TRUE(isRaw(terminal.modes()));

    terminal.resize(100, 30);
    display.handle(TerminalEvent::Resize);
    EXPECT_EQ(firstRow(terminal.sent()), "QUOBEX");
    EXPECT_TRUE(isRaw(terminal.modes()));

    display.handle(end);
    EXPECT_NE(terminal.sent().find("\x1b[?25h"), std::string::npos);  // the cursor shown again
    EXPECT_TRUE(terminal.modesAsBefore());
  }
}

// Given back for a stop, the terminal is the shell's: nothing but the
// continue takes it again, and that shows the latest screen whole.
TEST(TerminalLifecycleTest, WhileGivenBackForAStop) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  display.present(imageWithText("QUOBEX"));
  display.handle(TerminalEvent::Stop);
  terminal.sent();
  for (const TerminalEvent event :
       {TerminalEvent::Start, TerminalEvent::Stop, TerminalEvent::Resize}) {
    display.handle(event);
    EXPECT_EQ(terminal.sent(), "") << static_cast<int>(event);
    EXPECT_TRUE(terminal.modesAsBefore()) << static_cast<int>(event);
  }
  display.present(imageWithText("QUOBEY"));
  EXPECT_EQ(terminal.sent(), "");

  display.handle(TerminalEvent::Continue);
  EXPECT_TRUE(isRaw(terminal.modes()));
  EXPECT_EQ(firstRow(terminal.sent()), "QUOBEY");
}

// Ending while given back for a stop leaves the terminal as the stop gave it
// back: nothing is sent. After an end, however it came, no event reaches the
// terminal again.
TEST(TerminalLifecycleTest, AfterTheEnd) {
  for (const TerminalEvent end : {TerminalEvent::Crash, TerminalEvent::End}) {
    for (const bool stoppedFirst : {false, true}) {
      PseudoTerminal terminal;
      TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
      display.present(imageWithText("QUOBEX"));
      if (stoppedFirst) display.handle(TerminalEvent::Stop);
      terminal.sent();
      display.handle(end);
      const std::string givenBack = terminal.sent();
      if (stoppedFirst) {
        EXPECT_EQ(givenBack, "");
      } else {
        EXPECT_NE(givenBack.find("\x1b[?25h"), std::string::npos);
      }
      EXPECT_TRUE(terminal.modesAsBefore());
      for (const TerminalEvent event : kEveryEvent) {
        display.handle(event);
        display.present(imageWithText("QUOBEY"));
        EXPECT_EQ(terminal.sent(), "") << static_cast<int>(event);
        EXPECT_TRUE(terminal.modesAsBefore()) << static_cast<int>(event);
      }
    }
  }
}

}  // namespace
}  // namespace quobex
