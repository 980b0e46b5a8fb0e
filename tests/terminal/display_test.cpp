// The terminal display on a pseudo-terminal in this process: what it sends
// when it takes the terminal, presents, rings and gives the terminal back.
#include "platform/terminal/display.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/text_screen.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/undo.h"
#include "support/cursor_styles.h"
#include "support/pseudo_terminal.h"
#include "support/screen_text.h"
#include "support/vterm_screen.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

ScreenImage imageWithText(const std::string& text, bool cursorVisible) {
  ScreenImage image;
  for (std::size_t i = 0; i < text.size(); ++i) {
    image.at(1, 1 + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), 0x1E};
  }
  image.cursor = DisplayCursor{3, 5, cursorVisible, 1, 12};
  return image;
}

TEST(TerminalDisplayTest, TakesRawModeAsksForTheKeyboardProtocolAndGivesEverythingBack) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  // The keyboard protocol, the cursor style, the device attributes (answered
  // last by every terminal).
  EXPECT_EQ(terminal.sent(), "\x1b[?u\x1bP$q q\x1b\\\x1b[c");

  const ScreenImage image = imageWithText("QUOBEX", false);
  display.present(image);
  Emulator emulator;
  emulator.feed(terminal.sent());
  EXPECT_EQ(emulator.rowText(1).substr(0, 6), "QUOBEX");
  EXPECT_FALSE(emulator.cursorVisible());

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
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  const ScreenImage image = imageWithText("A", true);
  display.present(image);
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
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  display.present(imageWithText("QUOBEX", true));
  terminal.sent();
  display.handle(TerminalEvent::Stop);
  EXPECT_TRUE(terminal.modesAsBefore());
  display.present(imageWithText("QUOBEY", true));  // kept, not drawn
  EXPECT_EQ(terminal.sent().find("QUOBEY"), std::string::npos);
  display.handle(TerminalEvent::Continue);
  EXPECT_NE(terminal.modes().c_lflag & ICANON, ICANON);
  Emulator emulator;
  emulator.feed(terminal.sent());
  EXPECT_EQ(emulator.rowText(1).substr(0, 6), "QUOBEY");
  display.restore();
  EXPECT_TRUE(terminal.modesAsBefore());
}

// A stop without notice (SIGSTOP), the shell's own modes, then the continue:
// the program's modes come back though the display never gave them up, and
// the end still gives back the modes from before the start.
TEST(TerminalDisplayTest, ContinueWhileHeldSetsTheProgramsModesAgain) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  display.present(imageWithText("QUOBEX", true));
  terminal.sent();
  terminal.setModes(terminal.modesBefore());
  display.handle(TerminalEvent::Continue);
  EXPECT_EQ(display.phase(), TerminalPhase::Held);
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO | ISIG), 0u);
  Emulator emulator;
  emulator.feed(terminal.sent());
  EXPECT_EQ(emulator.rowText(1).substr(0, 6), "QUOBEX");  // painted whole again
  display.restore();
  EXPECT_TRUE(terminal.modesAsBefore());
}

TEST(TerminalDisplayTest, KeypadTransmitModeIsOnWhileHeldAndTheToldCursorStyleIsGivenBack) {
  PseudoTerminal terminal;
  TerminalDisplayOptions options;
  options.keypadTransmitOn = "\x1b[?1h\x1b=";
  options.keypadTransmitOff = "\x1b[?1l\x1b>";
  TerminalDisplay display(terminal.terminalSide(), options);
  EXPECT_NE(terminal.sent().find("\x1b[?1h\x1b="), std::string::npos);
  display.cursorStyleAnswered(2);
  display.present(imageWithText("A", true));
  terminal.sent();

  display.handle(TerminalEvent::Stop);
  std::string given = terminal.sent();
  EXPECT_NE(given.find("\x1b[?1l\x1b>"), std::string::npos);
  EXPECT_NE(given.find("\x1b[2 q"), std::string::npos);
  EXPECT_EQ(given.find("\x1b[0 q"), std::string::npos);

  display.handle(TerminalEvent::Continue);
  EXPECT_NE(terminal.sent().find("\x1b[?1h\x1b="), std::string::npos);
  display.restore();
  given = terminal.sent();
  EXPECT_NE(given.find("\x1b[?1l\x1b>"), std::string::npos);
  EXPECT_NE(given.find("\x1b[2 q"), std::string::npos);
}

// The screen's start-up cursor shape is the terminal's own: a frame that
// shows it gives the terminal its own style back, not an underline.
TEST(TerminalDisplayTest, TheStartupCursorShapeIsTheTerminalsOwn) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  display.cursorStyleAnswered(2);
  ScreenImage image = imageWithText("A", true);  // a tall block
  display.present(image);
  EXPECT_NE(terminal.sent().find("\x1b[1 q"), std::string::npos);
  image.cursor.startLine = kStartupStartLine;
  image.cursor.stopLine = kStartupStopLine;
  display.present(image);
  EXPECT_EQ(cursorStylesSent(terminal.sent()), std::vector<std::string>{"2"});
  display.present(image);
  EXPECT_EQ(terminal.sent(), "");
}

// The copy kept for a crash gives back what the program holds, and nothing
// once the terminal was given back.
TEST(TerminalDisplayTest, TheCrashCopyFollowsTheLifecycle) {
  PseudoTerminal terminal;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  display.present(imageWithText("A", false));
  terminal.sent();
  display.handle(TerminalEvent::Stop);
  terminal.sent();
  terminal.setModes(terminal.modesBefore());
  restoreTerminalAfterCrash();
  EXPECT_EQ(terminal.sent(), "");
  display.handle(TerminalEvent::Continue);
  terminal.sent();
  restoreTerminalAfterCrash();
  EXPECT_NE(terminal.sent().find("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(terminal.modesAsBefore());
}

// The terminal's modes through the system-call seam: an interrupted call is
// made again; a terminal that refuses the program's modes is a start-up
// failure at the start, and after a stop is tried again at the next continue.
int refusals = 0;
int interruptions = 0;

int refusingSetModes(int fd, int when, const termios* modes) {
  if (refusals > 0) {
    --refusals;
    errno = EIO;
    return -1;
  }
  return sys::realSystemCalls().tcsetattr(fd, when, modes);
}

int interruptedGetModes(int fd, termios* modes) {
  if (interruptions > 0) {
    --interruptions;
    errno = EINTR;
    return -1;
  }
  return sys::realSystemCalls().tcgetattr(fd, modes);
}

TEST(TerminalDisplayTest, ModesRefusedOrInterruptedThroughTheSeam) {
  PseudoTerminal terminal;
  sys::SystemCallsOverride seam;
  seam.calls().tcsetattr = refusingSetModes;
  seam.calls().tcgetattr = interruptedGetModes;

  refusals = 1;
  try {
    TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
    ADD_FAILURE() << "a refused start went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Startup);
  }
  EXPECT_TRUE(terminal.modesAsBefore());
  EXPECT_EQ(terminal.sent(), "");

  interruptions = 2;
  TerminalDisplay display(terminal.terminalSide(), TerminalDisplayOptions{});
  EXPECT_EQ(interruptions, 0);
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO), 0u);
  display.present(imageWithText("QUOBEX", true));
  display.handle(TerminalEvent::Stop);
  terminal.sent();

  refusals = 1;
  display.handle(TerminalEvent::Continue);
  EXPECT_EQ(display.phase(), TerminalPhase::GivenBack);
  EXPECT_TRUE(terminal.modesAsBefore());
  EXPECT_EQ(terminal.sent().find("QUOBEX"), std::string::npos);
  display.handle(TerminalEvent::Continue);
  EXPECT_EQ(display.phase(), TerminalPhase::Held);
  EXPECT_NE(terminal.sent().find("QUOBEX"), std::string::npos);
  display.restore();
  EXPECT_TRUE(terminal.modesAsBefore());
}

TEST(TerminalDisplayTest, KeepsTheSignalKeysWhenAsked) {
  PseudoTerminal terminal;
  TerminalDisplayOptions options;
  options.keepSignalKeys = true;
  TerminalDisplay display(terminal.terminalSide(), options);
  EXPECT_EQ(terminal.modes().c_lflag & ISIG, static_cast<tcflag_t>(ISIG));
  EXPECT_EQ(terminal.modes().c_lflag & (ICANON | ECHO), 0u);
}

// 80 x 24 shows the screen: rows 1 to 24, and rows 2 to 25 while row 25
// holds the function-key line; every row shown is the screen's, nothing
// scrolls. Below 80 x 24 the message is shown instead.
TEST(TerminalDisplayTest, EightyByTwentyFourShowsTheScreenAndTheKeyLineMovesItUp) {
  PseudoTerminal terminal(80, 24);
  TerminalDisplayOptions options;
  options.askTerminal = false;
  options.render.backgroundColourErase = true;
  options.render.autoWrap = true;
  TerminalDisplay display(terminal.terminalSide(), options);
  EXPECT_TRUE(display.screenShown());
  MemoryDisplay memory;
  TextScreen screen(memory);
  screen.setColours(0, 7);
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.placeCursor(row, 3);
    screen.writeText("row " + std::to_string(row));
  }
  screen.placeCursor(7, 46, 1, 1, 12);
  Emulator emulator(EmulatorOptions{24, 80, true});
  for (const bool keyLine : {false, true, false}) {
    screen.setKeyLine(keyLine);
    screen.present();
    display.present(memory.shown());
    const std::string frame = terminal.sent();
    emulator.feed(frame);
    // After the first frame the rows move by scrolling: one row is drawn.
    if (keyLine) {
      EXPECT_LT(frame.size(), 100u) << ::testing::PrintToString(frame);
    }
    const int moved = keyLine ? 1 : 0;
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(emulator.rowText(row), rowText(memory.shown(), row + moved)) << keyLine << row;
    }
    EXPECT_EQ(emulator.cursor().row, 6 - moved) << keyLine;
    EXPECT_TRUE(emulator.cursorVisible());
  }
  display.restore();

  PseudoTerminal small(80, 23);
  TerminalDisplay tooSmall(small.terminalSide(), options);
  EXPECT_FALSE(tooSmall.screenShown());
  tooSmall.present(memory.shown());
  const std::string shown = small.sent();
  EXPECT_NE(shown.find("at least 80 columns and 24 rows"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("row 1"), std::string::npos) << shown;
  tooSmall.restore();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The message keeps its words whole: each line fits the terminal's width
// with one column to spare, and holds the message's words in order; only a
// word longer than the width is cut.
TEST(TerminalDisplayTest, TheTooSmallMessageWrapsAtSpacesForTheWidthItHas) {
  EXPECT_EQ(tooSmallMessage(TerminalSize{79, 30}),
            "QUOBEX needs a terminal of at least 80 columns and 24 rows.\r\n"
            "This one has 79 columns and 30 rows: please make it larger.");
  for (const int columns : {60, 40, 25, 12, 5}) {
    const std::string text =
        "QUOBEX needs a terminal of at least 80 columns and 24 rows. "
        "This one has " +
        std::to_string(columns) + " columns and 10 rows: please make it larger.";
    const std::string message = tooSmallMessage(TerminalSize{columns, 10});
    std::string letters;
    for (const std::string& line : linesOf(message)) {
      EXPECT_LT(static_cast<int>(line.size()), columns) << columns << ": " << line;
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ')
          << columns << ": \"" << line << "\"";
      for (const char c : line) letters += c == ' ' ? "" : std::string(1, c);
    }
    std::string wanted;
    for (const char c : text) wanted += c == ' ' ? "" : std::string(1, c);
    EXPECT_EQ(letters, wanted) << columns;
    // No word is longer than 11 characters: at 12 columns and more all stay whole.
    if (columns >= 12) {
      EXPECT_EQ(wordsOf(message), wordsOf(text)) << columns;
    }
  }
}

// The window's size reaches the renderer: in a 100 x 30 window, with and
// without background-colour erase, a grey screen, then the blue one of the
// end, then the terminal given back leave every cell outside 80 x 25 a blank
// in the terminal's default colours.
TEST(TerminalDisplayTest, InALargerWindowNothingOutside80x25ChangesDuringTheRunOrAfterIt) {
  for (const bool bce : {true, false}) {
    PseudoTerminal terminal(100, 30);
    TerminalDisplayOptions options;
    options.askTerminal = false;
    options.render.backgroundColourErase = bce;
    options.render.colours = ColourMode::Indexed256;
    TerminalDisplay display(terminal.terminalSide(), options);
    ScreenImage grey;
    for (Cell& cell : grey.cells) cell = Cell{' ', 0x70};
    grey.at(2, 35) = Cell{'Q', 0x70};
    ScreenImage blue;
    for (Cell& cell : blue.cells) cell = Cell{' ', 0x1E};
    blue.cursor = DisplayCursor{1, 1, true, 7, 7};
    Emulator emulator(EmulatorOptions{30, 100, bce});
    for (const ScreenImage* image : {&grey, &blue}) {
      display.present(*image);
      emulator.feed(terminal.sent());
    }
    display.restore();
    emulator.feed(terminal.sent());
    int outside = 0;
    for (int row = 1; row <= 30; ++row) {
      for (int column = 1; column <= 100; ++column) {
        const VTermScreenCell cell = emulator.cell(row, column);
        if (row <= 25 && column <= 80) {
          EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << column;
          continue;
        }
        outside += (cell.chars[0] != 0 && cell.chars[0] != ' ') ||
                   !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
      }
    }
    EXPECT_EQ(outside, 0) << (bce ? "bce" : "no bce");
  }
}

}  // namespace
}  // namespace quobex
