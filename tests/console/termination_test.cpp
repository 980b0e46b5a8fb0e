/*
 * Drives the ways a program can end, from the raised ProgramEnd to the exit status, and checks
 * what is left on the output, the screen and the channels. A test prepares screen and keys, turns
 * a raising call into a value with caught(), and hands it to finishProgram() with the shared
 * context. The context's callbacks only record, so closes, output bytes and pauses can be compared
 * afterwards. Tests of the console set both console flags before that call, because the fixture
 * starts out as redirected.
 */
#include "console/termination.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace quobex {
namespace {

using testing::rowText;
using testing::ScriptedKeys;

class EndSequenceTest : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  int channelCloses = 0;
  std::string output;
  std::vector<int> pauses;
  // Built from the screen and reader above, so those have to be declared first: members are
  // initialised in declaration order. The pause callback notes the milliseconds instead of
  // waiting.
  EndContext context{screen,
                     reader,
                     [this] { ++channelCloses; },
                     false,
                     false,
                     [this](std::string_view bytes) { output += bytes; },
                     kPromptPauseMs,
                     [this](int milliseconds) { pauses.push_back(milliseconds); }};

  const std::string& written() const { return output; }

  // Takes a plain function pointer, so the lambdas passed in cannot capture anything. If raise
  // returns without throwing, a default ProgramEnd comes back and only the caller's own checks can
  // notice; exceptions of other types pass through to the test.
  ProgramEnd caught(void (*raise)()) {
    try {
      raise();
    } catch (const ProgramEnd& end) {
      return end;
    }
    return {};
  }
};

TEST_F(EndSequenceTest, NormalEndWritesNothingAndClosesTheChannels) {
  EXPECT_EQ(finishProgram(caught([] { stopProgram(); }), context), 0);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(channelCloses, 1);
  EXPECT_TRUE(display.restored());
}

TEST_F(EndSequenceTest, FailureToARedirectedOutputIsOneLineAndNoPrompt) {
  keys.type("k");
  const ProgramEnd end = caught([] { raiseFailure(27, CallSite::at(0x1A2B, 0x003C)); });
  EXPECT_EQ(finishProgram(end, context), 27);
  EXPECT_EQ(written(), "\r\nOut of paper in module QUOBEX3  at address 1A2B:003C\r\n");
  // The typed key is still waiting, which shows that no prompt consumed it.
  EXPECT_EQ(keys.left(), 1u);
  EXPECT_EQ(channelCloses, 1);
  EXPECT_TRUE(display.restored());
  EXPECT_TRUE(pauses.empty());
}

TEST_F(EndSequenceTest, UnknownNumberIsUnprintableError) {
  const ProgramEnd end = caught([] { raiseFailure(99, CallSite::at(1, 2)); });
  EXPECT_EQ(finishProgram(end, context), 99);
  EXPECT_EQ(written(), "\r\nUnprintable error in module QUOBEX3  at address 0001:0002\r\n");
}

TEST_F(EndSequenceTest, FailureAtTheConsoleAppearsAtTheCursorAndAsksForAKey) {
  context.inputIsConsole = context.outputIsConsole = true;
  // Background 6 and foreground 15 give 6 * 16 + 15 = 0x6F, the attribute expected on the failure
  // line.
  screen.setColours(15, 6);
  screen.clearScreen();
  // From here the failure line starts on row 23, and the two scrolls bring it to row 21.
  screen.placeCursor(22, 30);
  keys.type("ab");  // typed before the prompt: discarded, do not answer it
  const ProgramEnd end = caught([] { raiseFailure(61, CallSite::at(0, 0x10)); });
  EXPECT_EQ(finishProgram(end, context), 61);
  EXPECT_EQ(written(), "");
  // Below the cursor: the failure line, an empty line, the prompt; the line
  // ends after the prompt and after the key scroll the rows up twice.
  EXPECT_EQ(rowText(screen.image(), 21, 1, 49),
            "Disk full in module QUOBEX3  at address 0000:0010");
  EXPECT_EQ(screen.image().at(21, 1).attribute, 0x6F);
  EXPECT_EQ(rowText(screen.image(), 22, 1, 80), std::string(80, ' '));
  EXPECT_EQ(rowText(screen.image(), 23, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(rowText(screen.image(), 24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{24, 1}));
  EXPECT_EQ(keys.left(), 0u);
  EXPECT_EQ(pauses, std::vector<int>{kPromptPauseMs});  // the short pause, through the machine
}

TEST_F(EndSequenceTest, BreakFollowsTheTypedTextDirectly) {
  context.inputIsConsole = context.outputIsConsole = true;
  screen.clearScreen();
  screen.placeCursor(7, 46);
  screen.writeText("Smith");
  keys.type("zz");
  EXPECT_EQ(finishProgram(caught([] { stopOnBreak(); }), context), 130);
  // Smith fills columns 46 to 50, so *Break* has to take 51 to 57 with no line end in between.
  EXPECT_EQ(rowText(screen.image(), 7, 46, 57), "Smith*Break*");
  EXPECT_EQ(rowText(screen.image(), 8, 1, 31), "Hit any key to return to system");
}

TEST_F(EndSequenceTest, SignalEndsLikeANormalEndWithItsStatus) {
  // 128 + 15 = 143, the usual shell status for a process ended by signal 15.
  EXPECT_EQ(finishProgram(caught([] { stopOnSignal(15); }), context), 143);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(channelCloses, 1);
}

TEST_F(EndSequenceTest, StartupFailureIsTheShortForm) {
  const ProgramEnd end =
      caught([] { raiseStartupFailure("Error during run-time initialization"); });
  EXPECT_EQ(finishProgram(end, context), 255);
  EXPECT_EQ(written(), "\r\nError during run-time initialization\r\n");
  EXPECT_FALSE(display.restored());
}

// The screen was never set up: the text goes out as it stands, even at the
// console, with no prompt, and the screen is neither drawn nor given back.
TEST_F(EndSequenceTest, StartupFailureAtTheConsoleLeavesTheScreenAlone) {
  context.inputIsConsole = context.outputIsConsole = true;
  keys.type("k");
  const ProgramEnd end = caught([] { raiseStartupFailure("Out of memory"); });
  EXPECT_EQ(finishProgram(end, context), 255);
  EXPECT_EQ(written(), "\r\nOut of memory\r\n");
  EXPECT_EQ(keys.left(), 1u);
  EXPECT_EQ(channelCloses, 0);
  EXPECT_EQ(display.presents(), 0);
  EXPECT_FALSE(display.restored());
}

TEST(CallSiteTest, LocationIsTheCallersLineInFourHexDigits) {
  const CallSite here;
  // Has to stay directly below the declaration of here: the - 1 leads back to that line, and a
  // line inserted between the two makes the check fail.
  const unsigned line = __LINE__ - 1;
  EXPECT_EQ(here.offset, line);
  // Four digits, the colon and four digits make 9 characters.
  EXPECT_EQ(here.text().size(), 9u);
  EXPECT_EQ(here.text()[4], ':');
  EXPECT_EQ(CallSite::at(0xBEEF, 0x0A).text(), "BEEF:000A");
}

}  // namespace
}  // namespace quobex
