/*
 * Checks the form at three levels: stepWithWrap() alone, stepValue() on a state built by the test,
 * and the program driven by keys. Keys are queued first and take effect in run() or
 * handleQueuedKeys(), so the expectations come after those calls. What was drawn is read back from
 * the screen by row and column, both counted from 1.
 */
#include "app/form.h"

#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace quobex {
namespace {

using testing::ProgramFixture;

TEST(StepWithWrap, WrapsToTheOtherEndAndLeavesTheValueInItsArgument) {
  struct Case {
    std::int16_t low, high, value, delta, result;
  };
  // With delta 0 the value is only brought into range: 8192, twice the highest 4096, gives 512,
  // and 256, half the lowest 512, gives 4096. A step of 5 wraps in the same way: 1200 + 5 = 1205
  // is above 1200 and gives 40.
  const Case cases[] = {
      {1, 999, 999, 1, 1},      {1, 999, 1, -1, 999},      {40, 1200, 1200, 5, 40},
      {40, 1200, 40, -5, 1200}, {512, 4096, 8192, 0, 512}, {512, 4096, 256, 0, 4096},
      {0, 7, 0, -1, 7},         {0, 7, 7, 1, 0},           {1, 6, 3, 1, 4},
  };
  for (const auto& c : cases) {
    // A copy, since the function changes its argument; the result has to show there as well as in
    // the return value.
    std::int16_t value = c.value;
    EXPECT_EQ(stepWithWrap(c.low, c.high, value, c.delta), c.result);
    EXPECT_EQ(value, c.result);
  }
}

class FormTest : public ProgramFixture {};

TEST_F(FormTest, StartScreenShowsTheStartValues) {
  answerName();
  run();
  const char* expected[] = {
      "Users                         [   8 ]",   "Workstations                  [   8 ]",
      "Network Interface Cards       [ 1 ]",     "Size of Server Drive(s)       [   80 ] Mb",
      "Network Operating System      [  384 ]",  "Size of Cache Block           [ 4096 ] K",
      "Directory Entries             [  4992 ]", "Send the Answer to:           [ Screen Only ]",
  };
  // Field i stands on row 12 + i. The label fills 30 columns from 20, so the bracket is at column
  // 50 and the value starts at 52; the second check wants only blanks after the text up to column
  // 77.
  for (int i = 0; i < 8; ++i) {
    const std::string row = text(12 + i, 20, 77);
    EXPECT_EQ(row.substr(0, std::string(expected[i]).size()), expected[i]) << "row " << 12 + i;
    EXPECT_EQ(row.find_first_not_of(' ', std::string(expected[i]).size()), std::string::npos);
  }
  EXPECT_EQ(screen.image().at(12, 52).attribute, 0x1E);
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{12, 52}));
}

TEST_F(FormTest, EachFieldWrapsAtBothEnds) {
  struct Case {
    int field;
    std::int16_t ServerProfile::*value;
    std::int16_t from;
    std::uint8_t key;
    std::int16_t to;
    const char* shown;  // at column 52
  };
  const Case cases[] = {
      {0, &ServerProfile::users, 999, kKeyRight, 1, "  1"},
      {0, &ServerProfile::users, 1, kKeyLeft, 999, "999"},
      {1, &ServerProfile::workstations, 250, kKeyRight, 1, "  1"},
      {2, &ServerProfile::interfaceCards, 6, kKeyRight, 1, "1"},
      {2, &ServerProfile::interfaceCards, 1, kKeyLeft, 6, "6"},
      {3, &ServerProfile::driveMegabytes, 1200, kKeyRight, 40, "  40"},
      {3, &ServerProfile::driveMegabytes, 40, kKeyLeft, 1200, "1200"},
      {4, &ServerProfile::operatingSystemKilobytes, 2048, kKeyRight, 256, " 256"},
      {4, &ServerProfile::operatingSystemKilobytes, 256, kKeyLeft, 2048, "2048"},
      {5, &ServerProfile::cacheBlock, 4096, kKeyRight, 512, " 512"},
      {5, &ServerProfile::cacheBlock, 512, kKeyLeft, 4096, "4096"},
      {6, &ServerProfile::directoryEntries, 25344, kKeyRight, 512, "  512"},
      {6, &ServerProfile::directoryEntries, 512, kKeyLeft, 25344, "25344"},
  };
  for (const auto& c : cases) {
    ProgramState state;
    state.currentField = static_cast<std::int16_t>(c.field);
    state.profile.*c.value = c.from;
    const int row = 12 + c.field;
    screen.placeCursor(row, 52);
    stepValue(screen, c.key, state);
    EXPECT_EQ(state.profile.*c.value, c.to) << "field " << c.field << " from " << c.from;
    // Leading blanks are compared too, as a value keeps its width: "  1" and "999" both take
    // columns 52 to 54.
    EXPECT_EQ(text(row, 52, 51 + static_cast<int>(std::string(c.shown).size())), c.shown);
    EXPECT_EQ(screen.cursorPosition(), (CursorPosition{row + 1, 1}));
  }
}

TEST_F(FormTest, CacheBlockCyclesThroughItsFourSizes) {
  ProgramState state;
  state.currentField = 5;
  // The start value is 4096, so the first step up already wraps to 512. The last step up ends on
  // 512 again, from where the first step down wraps to 4096.
  const std::int16_t up[] = {512, 1024, 2048, 4096, 512};
  for (const std::int16_t expected : up) {
    stepValue(screen, kKeyRight, state);
    EXPECT_EQ(state.profile.cacheBlock, expected);
  }
  const std::int16_t down[] = {4096, 2048, 1024, 512, 4096};
  for (const std::int16_t expected : down) {
    stepValue(screen, kKeyLeft, state);
    EXPECT_EQ(state.profile.cacheBlock, expected);
  }
}

// The redraw after a question answered "n" writes each value as it is now:
// the texts kept from the first drawing give way to the stepped ones, in the
// row and at the stepping cursor alike, and a value stepped back shows again.
TEST_F(FormTest, RedrawShowsEachValueAsItIsNow) {
  answerName();
  begin();
  arrow(kKeyDown, 3);
  arrow(kKeyRight, 4);  // drive 80 -> 100
  // ENTER brings the question and "n" returns to the form with the drive field still current, so
  // three UPs reach the users.
  keys.type("\rn");
  arrow(kKeyUp, 3);
  arrow(kKeyLeft);  // users 8 -> 7
  keys.type("\rn");
  handleQueuedKeys();
  EXPECT_EQ(text(15, 20, 60), "Size of Server Drive(s)       [  100 ] Mb");
  EXPECT_EQ(text(12, 20, 56), "Users                         [   7 ]");
  arrow(kKeyRight);  // users 7 -> 8, the text of the first drawing again
  keys.type("\rn");
  handleQueuedKeys();
  EXPECT_EQ(text(12, 20, 56), "Users                         [   8 ]");
  EXPECT_EQ(text(15, 20, 60), "Size of Server Drive(s)       [  100 ] Mb");
}

TEST_F(FormTest, DestinationCyclesAndLeavesNoRemains) {
  answerName();
  begin();
  // UP from the users wraps to the destination. LEFT goes on in the cycle as RIGHT does, not back:
  // from Screen Only, RIGHT and LEFT end at the report file, and one more RIGHT gives Screen Only
  // again.
  arrow(kKeyUp);
  arrow(kKeyRight);
  arrow(kKeyLeft);
  handleQueuedKeys();
  EXPECT_EQ(state.destination, OutputDestination::ReportFile);
  // 19 characters and 9 blanks fill the 28 columns from 50 to 77, so remains of a longer text
  // would show up here.
  EXPECT_EQ(text(19, 50, 77), "[ File QUOBEX.TXT ]" + std::string(9, ' '));
  arrow(kKeyRight);
  handleQueuedKeys();
  EXPECT_EQ(state.destination, OutputDestination::ScreenOnly);
  EXPECT_EQ(text(19, 50, 77), "[ Screen Only ]" + std::string(13, ' '));
}

TEST_F(FormTest, UpOnUsersReachesTheLastRowAndDownWrapsBack) {
  answerName();
  begin();
  arrow(kKeyUp);
  handleQueuedKeys();
  EXPECT_EQ(state.currentField, 7);
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{19, 52}));
  arrow(kKeyDown);
  handleQueuedKeys();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{12, 52}));
}

TEST_F(FormTest, CapitalLettersActAsArrowsAndOtherKeysDoNothing) {
  answerName();
  begin();
  keys.type("PPM");  // DOWN, DOWN, RIGHT: network interface cards 1 -> 2
  handleQueuedKeys();
  EXPECT_EQ(state.currentField, 2);
  EXPECT_EQ(state.profile.interfaceCards, 2);
  const ScreenImage before = screen.image();
  // The small forms of the arrow letters, another capital, TAB, CTRL+C and F1 must leave the
  // field, the values and the cells alone.
  keys.type("hpmkA\t\x03");
  keys.special(59);  // F1
  handleQueuedKeys();
  EXPECT_EQ(state.currentField, 2);
  EXPECT_EQ(state.profile, (ServerProfile{8, 8, 2, 80, 384, 4096, 4992}));
  EXPECT_EQ(screen.image().cells, before.cells);
  // H goes up from field 2 to 1, and K steps the workstations from 8 to 7.
  keys.type("HK");
  handleQueuedKeys();
  EXPECT_EQ(state.currentField, 1);
  EXPECT_EQ(state.profile.workstations, 7);
}

TEST_F(FormTest, TitleRowsAndFrameHaveTheirColours) {
  answerName();
  run();
  EXPECT_EQ(text(2, 35, 40), "QUOBEX");
  EXPECT_EQ(screen.image().at(2, 35).attribute, 0x70);
  EXPECT_EQ(text(3, 36, 39), "from");
  EXPECT_EQ(screen.image().at(3, 36).attribute, 0x79);
  EXPECT_EQ(text(4, 34, 42), "BRENDAVIK");
  for (int column = 19; column <= 57; ++column) {
    EXPECT_EQ(screen.image().at(4, column).attribute, 0x07) << column;
  }
  // Column 18 lies just left of the strip from 19 to 57, so the strip's colour must not reach it.
  EXPECT_EQ(screen.image().at(4, 18).attribute, 0x70);
  EXPECT_EQ(screen.image().at(11, 3), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.image().at(11, 4), (Cell{205, 0x1E}));
  EXPECT_EQ(screen.image().at(11, 76), (Cell{205, 0x1E}));
  EXPECT_EQ(screen.image().at(20, 77), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.image().at(20, 78), (Cell{' ', 0x70}));
  EXPECT_EQ(text(5, 19, 57), " UP ............... Move to next field ");
  EXPECT_EQ(screen.image().at(5, 19).attribute, 0x4E);
  EXPECT_EQ(text(10, 19, 57), " ESCAPE .................. Quit QUOBEX ");
  EXPECT_EQ(screen.image().border, 4);
}

TEST_F(FormTest, EscapeTurnsTheWholeScreenBlueAndEndsNormally) {
  answerName();
  keys.type("\x1B");
  keys.type("x");  // never read
  const ProgramEnd end = run();
  EXPECT_EQ(end.cause, EndCause::Normal);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell instead of reporting up to 25 x 80 = 2000 of them.
      ASSERT_EQ(screen.image().at(row, column), (Cell{' ', 0x1E})) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{1, 1}));
  // The "x" is still queued, which shows that no key is read after ESCAPE.
  EXPECT_EQ(keys.left(), 1u);
}

}  // namespace
}  // namespace quobex
