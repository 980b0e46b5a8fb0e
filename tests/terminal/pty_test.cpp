// The program on a pseudo-terminal: raw mode while it runs, the terminal
// given back at every end (ESCAPE, SIGTERM, SIGHUP, a crash, a stop), taken
// again after every continue, the keyboard protocol and keypad-transmit mode
// switched on and off, the cursor shape given back as the terminal told it,
// the message of a small terminal.
#include <cctype>
#include <vector>

#include "support/cursor_styles.h"
#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// xterm's keypad-transmit mode on and off, as its terminfo entry gives them.
constexpr const char* kKeypadTransmitOn = "\x1b[?1h\x1b=";
constexpr const char* kKeypadTransmitOff = "\x1b[?1l\x1b>";
constexpr const char* kTerminalQueries = "\x1b[?u\x1bP$q q\x1b\\\x1b[c";

TEST(TerminalPtyTest, RawWhileRunningAndGivenBackAfterEscape) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_TRUE(isRaw(program.modes()));
  EXPECT_NE(program.output().find(kKeypadTransmitOn), std::string::npos);
  expectEscapeEndsCleanly(program);
  const std::string end = program.outputSinceWait();
  EXPECT_NE(end.find("\x1b[0 q"), std::string::npos);  // the terminal's own cursor shape
  EXPECT_NE(end.find("\x1b[0m"), std::string::npos);   // normal colours for the shell
  EXPECT_NE(end.find(kKeypadTransmitOff), std::string::npos);
}

// Signals from outside that end the program: those it acts on end through
// the end sequence; the others (crashes among them) give the terminal back
// from the copy kept for them, and the program dies of the signal.
struct EndingSignal {
  int number;
  bool endSequence;
};

TEST(TerminalPtyTest, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
  const EndingSignal cases[] = {
      {SIGTERM, true},    {SIGHUP, true},   {SIGQUIT, true},  {SIGSEGV, false},
      {SIGABRT, false},   {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false},
      {SIGVTALRM, false}, {SIGPROF, false}, {SIGXCPU, false}, {SIGSYS, false},
  };
  for (const EndingSignal& signal : cases) {
    PtyProgram program(80, 25);
    ASSERT_TRUE(reachTheNamePrompt(program)) << signal.number;
    program.signal(signal.number);
    const int status = program.waitForEnd();
    if (signal.endSequence) {
      ASSERT_TRUE(WIFEXITED(status)) << signal.number;
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal.number);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << signal.number;
      EXPECT_EQ(WTERMSIG(status), signal.number);
    }
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore())) << signal.number;
    const std::string end = program.outputSinceWait();
    EXPECT_NE(end.find("\x1b[0 q"), std::string::npos) << signal.number;
    EXPECT_NE(end.find(kKeypadTransmitOff), std::string::npos) << signal.number;
  }
}

TEST(TerminalPtyTest, StopFromOutsideGivesTheTerminalBackAndContinueRepaints) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  program.signal(SIGTSTP);
  ASSERT_TRUE(program.waitForStopped(true));
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.waitForStopped(false));
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  EXPECT_TRUE(isRaw(program.modes()));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

// Under "xterm -e quobex" no shell can continue a stopped program, so the
// system discards the stop: the program must not stay with the terminal
// given back (echoing, line by line), but take it again at once.
TEST(TerminalPtyTest, AStopTheSystemDiscardsTakesTheTerminalAgain) {
  PtyOptions options;
  options.sessionLeader = true;
  PtyProgram program(80, 25, nullptr, options);
  ASSERT_TRUE(reachTheForm(program));
  program.signal(SIGTSTP);
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  EXPECT_TRUE(isRaw(program.modes()));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

// A stop that cannot be caught gives no notice; the shell then sets its own
// modes. On the continue the program takes its modes again: ESCAPE still
// reaches it at once.
TEST(TerminalPtyTest, AfterAStopWithoutNoticeAndTheShellsModesTheContinueTakesRawModeAgain) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(program.waitFor(kTerminalQueries));
  program.send("\x1b[?0u\x1b[?62;22c");  // the keyboard protocol is spoken
  ASSERT_TRUE(reachTheForm(program));
  program.signal(SIGSTOP);
  ASSERT_TRUE(program.waitForStopped(true));
  program.setModes(program.modesBefore());
  ASSERT_FALSE(isRaw(program.modes()));
  program.signal(SIGCONT);
  ASSERT_TRUE(program.waitFor("BRENDAVIK"));
  EXPECT_TRUE(isRaw(program.modes()));
  EXPECT_NE(program.output().rfind("\x1b[=1u"), std::string::npos);  // the protocol's flags again
  EXPECT_NE(program.output().rfind(kKeypadTransmitOn), program.output().find(kKeypadTransmitOn));
  program.send("\x1b[27u");  // ESCAPE as the protocol reports it
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

// SIGINT from outside stands for CTRL+BREAK: while a line is typed it breaks.
TEST(TerminalPtyTest, InterruptFromOutsideIsControlBreak) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheNamePrompt(program));
  program.send("Bob");
  ASSERT_TRUE(program.waitForScreen("Type customer's name: ? Bob"));
  program.signal(SIGINT);
  ASSERT_TRUE(program.waitForScreen("Bob*Break*"));
  ASSERT_TRUE(program.waitForScreen("Hit any key to return to system"));
  // Keys typed during the short pause after the prompt do not answer it.
  program.waitFor("never sent", 600ms);
  program.send("x");
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

TEST(TerminalPtyTest, KeyboardProtocolIsSwitchedOnWhenAnsweredAndOffAtTheEnd) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(program.waitFor(kTerminalQueries));
  program.send("\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(reachTheForm(program));
  EXPECT_NE(program.output().find("\x1b[>1u"), std::string::npos);
  program.send("\x1b[27u");  // ESCAPE as the protocol reports it
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.outputSinceWait().find("\x1b[<u"), std::string::npos);
}

TEST(TerminalPtyTest, WithoutTheProtocolTheQueryIsAllThatIsSent) {
  PtyProgram program(80, 25);
  program.send("\x1b[?62;22c");
  ASSERT_TRUE(reachTheForm(program));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
  EXPECT_EQ(program.output().find("\x1b[>1u"), std::string::npos);
  EXPECT_EQ(program.output().find("\x1b[<u"), std::string::npos);
}

// The terminal tells its cursor style (a steady block, 2): that style is
// given back, and nothing else is set on the way to the end. A terminal that
// tells nothing gets its default (0).
TEST(TerminalPtyTest, TheCursorStyleTheTerminalToldIsGivenBackAndNoOtherBeforeTheEnd) {
  struct Case {
    std::string answer;
    std::string givenBack;
  };
  const Case cases[] = {{"\x1bP1$r2 q\x1b\\\x1b[?62;22c", "2"},
                        {"\x1bP0$r\x1b\\\x1b[?62;22c", "0"},
                        {"\x1b[?62;22c", "0"}};
  for (const Case& answer : cases) {
    PtyProgram program(80, 25);
    ASSERT_TRUE(program.waitFor(kTerminalQueries));
    program.send(answer.answer);
    ASSERT_TRUE(reachTheForm(program));
    program.send("\x1b");
    const std::size_t endStart = program.output().size();
    ASSERT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
    const auto styles = cursorStylesSent(program.output().substr(endStart));
    ASSERT_FALSE(styles.empty()) << answer.givenBack;
    for (const std::string& style : styles) EXPECT_EQ(style, answer.givenBack);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  }
}

// What a terminal sends besides keys while the name is typed (an answer to
// a colour query, a title holding letters, a mouse report) leaves nothing in
// the name.
TEST(TerminalPtyTest, ControlStringsAndMouseReportsTypedIntoTheNameLeaveNoLetters) {
  PtyProgram program(80, 25);
  ASSERT_TRUE(reachTheNamePrompt(program));
  for (const std::string sent : {"\x1b]11;rgb:0000/0000/0000\x1b\\", "B", "\x1b]0;PPPMMMHK\x07",
                                 "\x1b[M !!", "o", "\x1bP1+r636F6C6F7273\x1b\\", "b"}) {
    ASSERT_TRUE(program.sendAndWaitTaken(sent)) << ::testing::PrintToString(sent);
  }
  ASSERT_TRUE(program.waitForScreen("Type customer's name: ? Bob"));
  Emulator emulator;
  emulator.feed(program.output());
  EXPECT_EQ(emulator.rowText(7).substr(45, 12), "Bob         ") << emulator.rowText(7);
  EXPECT_EQ(emulator.cursor().col, 48);
  program.send("\r");
  ASSERT_TRUE(program.waitFor("Move to next field"));
  expectEscapeEndsCleanly(program);
}

// Whether the bytes hold an erase of characters or of the rest of a row.
bool holdsRowErase(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
    if (end < bytes.size() && (bytes[end] == 'X' || bytes[end] == 'K')) return true;
  }
  return false;
}

// GNU screen with "defbce on" (TERM=screen-bce) shows cells erased with ECH
// as line-drawing characters: there blanks are written, as under
// TERM=screen; under xterm's entry the same screen is drawn with erases.
TEST(TerminalPtyTest, UnderGnuScreensBceEntryBlanksAreWrittenNotErased) {
  for (const std::string term : {"screen-bce", "screen-256color-bce", "xterm-256color"}) {
    PtyOptions options;
    options.term = term;
    PtyProgram program(80, 25, nullptr, options);
    ASSERT_TRUE(reachTheForm(program)) << term;
    EXPECT_EQ(holdsRowErase(program.output()), term == "xterm-256color") << term;
    expectEscapeEndsCleanly(program);
  }
}

// Keys from redirected standard input drive the program while the screen is
// drawn on the terminal; the end of the input, or an input closed from the
// start ("<&-"), ends it: normally on the form, with failure 62 (input past
// end of file) while the name is read. The terminal is asked nothing: its
// answers would stay unread and reach the shell as typed text.
TEST(TerminalPtyTest, RedirectedInputDrivesTheProgramUntilItEnds) {
  struct Case {
    const char* name;
    std::optional<std::string> input;
    int status;
  };
  const Case cases[] = {
      // ENTER (the name), ESCAPE (the form's), then the end of the input.
      {"ENTER then ESCAPE", "\r\x1b", 0},
      {"ENTER then the end", "\r", 0},
      {"nothing", "", 62},
      {"closed", std::nullopt, 62},
  };
  for (const Case& redirected : cases) {
    PtyOptions options;
    options.closeStandardInput = !redirected.input;
    PtyProgram program(80, 25, redirected.input ? &*redirected.input : nullptr, options);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status)) << redirected.name;
    EXPECT_EQ(WEXITSTATUS(status), redirected.status) << redirected.name;
    EXPECT_NE(program.output().find("QUOBEX"), std::string::npos) << redirected.name;
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore())) << redirected.name;
    EXPECT_EQ(program.output().find("\x1b[c"), std::string::npos) << redirected.name;
    EXPECT_EQ(program.output().find("\x1b[?u"), std::string::npos) << redirected.name;
  }
}

TEST(TerminalPtyTest, SmallTerminalShowsAMessageUntilItIsLargeEnough) {
  PtyProgram program(60, 20);
  ASSERT_TRUE(program.waitFor("at least 80 columns and 24 rows"));
  EXPECT_EQ(program.output().find("BRENDAVIK"), std::string::npos);
  program.resize(80, 25);
  ASSERT_TRUE(reachTheForm(program));
  program.send("\x1b");
  EXPECT_EQ(WEXITSTATUS(program.waitForEnd()), 0);
}

// While the message is up the screen cannot be seen: typed keys are thrown
// away, SIGINT from outside still breaks.
TEST(TerminalPtyTest, KeysWhileTheTerminalIsTooSmallAreDropped) {
  {
    PtyProgram program(60, 20);
    ASSERT_TRUE(program.waitFor("at least 80 columns and 24 rows"));
    // The lone ESCAPE may settle only after the resize.
    ASSERT_TRUE(program.sendAndWaitTaken("Zed\r\x1b"));
    program.resize(80, 25);
    ASSERT_TRUE(reachTheNamePrompt(program));
    program.waitFor("never sent", 500ms);  // a key right after the lone ESC would make it ALT
    program.send("Amy");
    ASSERT_TRUE(program.waitForScreen("Type customer's name: ? Amy"));
    program.send("\r");
    ASSERT_TRUE(program.waitFor("Move to next field"));
    expectEscapeEndsCleanly(program);
  }
  {
    PtyProgram program(60, 20);
    ASSERT_TRUE(program.waitFor("at least 80 columns and 24 rows"));
    program.signal(SIGINT);
    // The break's report is shown as the message again; its prompt waits for
    // a key that the small terminal does not take.
    ASSERT_TRUE(program.waitFor("at least 80 columns and 24 rows"));
    program.signal(SIGTERM);
    const int status = program.waitForEnd();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
  }
}

}  // namespace
}  // namespace quobex
