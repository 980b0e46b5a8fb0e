/*
 * Checks the 25 by 80 text screen through its cell image, its cursor position and the cursor it
 * displays. Tests set colours and cursor first, since later writes take both from the screen's
 * state, then write and compare cells, where an attribute is background * 16 + foreground. Three
 * ways of writing are told apart: writeText moves a text that does not fit to a new row,
 * putCharacters wraps it in place, and writeConsoleText wraps too but leaves cell colours alone.
 * Scrolling moves rows 1 to 24, while row 25 stays put and can hold the key line.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace quobex {
namespace {

using testing::rowText;

class TextScreenTest : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};

  // Runs an operation that must end the program with "Illegal function call".
  template <typename Operation>
  void expectIllegalCall(Operation operation) {
    // FAIL records the failure and returns from this helper only, so the calling test goes on with
    // its next call. An exception other than ProgramEnd is not caught here and fails the whole
    // test.
    try {
      operation();
      FAIL() << "no failure raised";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.cause, EndCause::Failure);
      EXPECT_EQ(end.number, 5);
      EXPECT_EQ(end.text, "Illegal function call");
    }
  }
};

TEST_F(TextScreenTest, AttributeFollowsTheColourRule) {
  struct Case {
    Arg foreground, background, border;
    std::uint8_t attribute;
  };
  // The rows share one screen and build on each other: in the fifth, 14 alone gives 0x1E because
  // background 1 remains from the fourth. Background 8 loses its bright bit here, so 7 on 8 is
  // 0x07. Foreground 31 is 16 + 15, and the 16 becomes the top bit: 0x80 + 6 * 16 + 15 = 0xEF.
  const Case cases[] = {
      {0, 7, {}, 0x70},   {9, 7, {}, 0x79},  {7, 8, {}, 0x07}, {15, 1, 4, 0x1F},
      {14, {}, {}, 0x1E}, {14, 4, {}, 0x4E}, {14, 1, 4, 0x1E}, {15, 6, {}, 0x6F},
      {31, 6, {}, 0xEF},  {15, 1, {}, 0x1F}, {3, 4, {}, 0x43},
  };
  screen.setColours(15, 1, 4);
  for (const auto& c : cases) {
    screen.setColours(c.foreground, c.background, c.border);
    EXPECT_EQ(screen.attribute(), c.attribute) << "foreground " << c.foreground.value_or(-1);
  }
}

TEST_F(TextScreenTest, OmittedColourKeepsBackgroundAndBorder) {
  screen.setColours(15, 1, 4);
  screen.setColours(14);
  EXPECT_EQ(screen.attribute(), 0x1E);
  EXPECT_EQ(screen.image().border, 4);
  // Background 8 is colour 0 plus the bright bit, so the omitted border keeps its 4 and gains 16,
  // making 20.
  screen.setColours(7, 8);
  EXPECT_EQ(screen.image().border, 4 + 16);  // the background's bright bit travels with it
}

TEST_F(TextScreenTest, BadArgumentsAreIllegalFunctionCalls) {
  expectIllegalCall([&] { screen.setColours(32); });
  expectIllegalCall([&] { screen.setColours(0, 16); });
  expectIllegalCall([&] { screen.setColours(-1); });
  expectIllegalCall([&] { screen.setColours({}, {}, 16); });
  // Three omitted arguments are refused, although leaving out some of them is allowed.
  expectIllegalCall([&] { screen.setColours({}, {}, {}); });
  expectIllegalCall([&] { screen.placeCursor(26, 1); });
  expectIllegalCall([&] { screen.placeCursor(0, 1); });
  expectIllegalCall([&] { screen.placeCursor(1, 81); });
  expectIllegalCall([&] { screen.placeCursor(1, 1, 2); });
  expectIllegalCall([&] { screen.placeCursor(1, 1, 1, 32); });
  // A stop line without a start line is refused.
  expectIllegalCall([&] { screen.placeCursor(1, 1, 1, {}, 12); });
  // The key line occupies row 25, so the cursor may no longer be placed there; with it off the
  // same call succeeds.
  screen.setKeyLine(true);
  expectIllegalCall([&] { screen.placeCursor(25, 1); });
}

TEST_F(TextScreenTest, FailedCallChangesNothing) {
  screen.setColours(14, 1, 4);
  // Foreground 3 is valid by itself. The attribute staying 0x1E shows that nothing is stored when
  // a later argument is refused.
  expectIllegalCall([&] { screen.setColours(3, 16); });
  EXPECT_EQ(screen.attribute(), 0x1E);
}

TEST_F(TextScreenTest, RowTwentyFiveIsReachableWhileTheKeyLineIsOff) {
  screen.placeCursor(25, 1);
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{25, 1}));
}

TEST_F(TextScreenTest, CursorVisibilityAndShapeAreKeptUntilChanged) {
  screen.placeCursor(11, 3, 1, 1, 12);
  screen.placeCursor(12, 3, 0);
  EXPECT_FALSE(screen.displayCursor().visible);
  screen.placeCursor(12, 20);
  EXPECT_FALSE(screen.displayCursor().visible);
  // Only the visibility is given, so the shape 1 to 12 from the first call has to come back
  // although the cursor was hidden in between.
  screen.placeCursor(12, 20, 1);
  const DisplayCursor shown = screen.displayCursor();
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.startLine, 1);
  EXPECT_EQ(shown.stopLine, 12);
  // A start line given alone also sets the stop line, here from 12 to 5.
  screen.placeCursor({}, {}, {}, 5);
  EXPECT_EQ(screen.displayCursor().stopLine, 5);
}

TEST_F(TextScreenTest, WriteLineOfTheRuleFillsColumnsThreeToSeventySeven) {
  screen.clearScreen();
  screen.placeCursor(11, 3);
  screen.writeLine(std::string(75, '\xCD'));
  EXPECT_EQ(rowText(screen.image(), 11, 3, 77), std::string(75, '\xCD'));
  EXPECT_EQ(screen.image().at(11, 78).character, ' ');
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{12, 1}));
}

TEST_F(TextScreenTest, TextEndingInColumnEightyLeavesTheCursorPastTheRow) {
  // Ten characters from column 71 end exactly in column 80. The logical cursor then stands at 81
  // while the displayed one is held at 80, and the newLine below moves down one row, not two.
  screen.placeCursor(5, 71, 1);
  screen.writeText("0123456789");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{5, 81}));
  EXPECT_EQ(screen.displayCursor().column, 80);
  screen.newLine();
  screen.writeText("x");
  EXPECT_EQ(screen.image().at(6, 1).character, 'x');
}

// Every length of text from every column: each character in its cell, in
// the current colours, and the cells around it untouched.
TEST_F(TextScreenTest, EachCharacterOfATextGoesToItsCellInTheCurrentColours) {
  for (int column = 1; column <= 80; column += 7) {
    // 81 - column is the longest text that still fits the row, for example 3 characters from
    // column 78. One more would make writeText start on the next row.
    for (int length = 1; length <= 81 - column; ++length) {
      screen.setColours(7, 0);
      screen.clearScreen();
      std::string text;
      // Values run from 0x80 to 0xFF, so none is a space or a 13. With at most 80 characters and a
      // cycle of 128, no value repeats within a text, and a character in the wrong cell shows up.
      for (int i = 0; i < length; ++i) text += static_cast<char>(0x80 + (column * 3 + i) % 128);
      screen.setColours(14, 4);
      screen.placeCursor(9, column);
      screen.writeText(text);
      for (int c = 1; c <= 80; ++c) {
        const bool inside = c >= column && c < column + length;
        const Cell expected =
            inside ? Cell{static_cast<std::uint8_t>(text[c - column]), 0x4E} : Cell{' ', 0x07};
        ASSERT_EQ(screen.image().at(9, c), expected) << column << " " << length << " " << c;
      }
      ASSERT_EQ(screen.image().at(10, 1), (Cell{' ', 0x07}));
      ASSERT_EQ(screen.cursorPosition(), (CursorPosition{9, column + length}));
    }
  }
}

TEST_F(TextScreenTest, TextThatDoesNotFitStartsOnTheNextRow) {
  // Only columns 75 to 80 are free, six cells for ten characters, so the whole text moves down and
  // column 75 stays blank.
  screen.placeCursor(5, 75);
  screen.writeText("0123456789");
  EXPECT_EQ(rowText(screen.image(), 6, 1, 10), "0123456789");
  EXPECT_EQ(screen.image().at(5, 75).character, ' ');
}

TEST_F(TextScreenTest, LongTextFromColumnOneWraps) {
  // A text longer than a row gains nothing by moving down, so it is split: 80 characters on row 5
  // and 20 on row 6.
  screen.placeCursor(5, 1);
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  screen.writeText(text);
  EXPECT_EQ(rowText(screen.image(), 5), text.substr(0, 80));
  EXPECT_EQ(rowText(screen.image(), 6, 1, 20), text.substr(80));
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{6, 21}));
}

TEST_F(TextScreenTest, NewLineOnRowTwentyFourScrollsRowsOneToTwentyFour) {
  screen.placeCursor(1, 1);
  screen.writeText("top");
  screen.placeCursor(2, 1);
  screen.writeText("second");
  screen.placeCursor(25, 1);
  screen.writeText("bottom");
  // Set after the texts are written, so that 0x1E on row 24 can only come from the blank row the
  // scroll brings in.
  screen.setColours(14, 1);
  screen.placeCursor(24, 10);
  screen.newLine();
  EXPECT_EQ(rowText(screen.image(), 1, 1, 6), "second");
  EXPECT_EQ(screen.image().at(24, 1), (Cell{' ', 0x1E}));
  EXPECT_EQ(rowText(screen.image(), 25, 1, 6), "bottom");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{24, 1}));
}

TEST_F(TextScreenTest, CarriageReturnIsTheOnlyControlCode) {
  screen.placeCursor(3, 1);
  screen.writeText(std::string("a\x01\x1B\rb", 5));
  EXPECT_EQ(screen.image().at(3, 2).character, 0x01);
  EXPECT_EQ(screen.image().at(3, 3).character, 0x1B);
  EXPECT_EQ(screen.image().at(4, 1).character, 'b');
}

// A text put at once lands where its characters put one by one would: wraps
// past column 80, 13s (first, last, doubled), the scroll below row 24, runs
// shorter and longer than the blocks the writer takes at a time.
TEST_F(TextScreenTest, PutCharactersIsPutCharOneByOne) {
  struct Case {
    int row, column;
    std::string text;
  };
  // In the fifth case 11 of the 40 x fit in columns 70 to 80 of row 24 and the other 29 follow
  // after a scroll; the 13 then scrolls again before the y.
  const Case cases[] = {
      {1, 1, "[   8 ]"},
      {3, 78, "12345"},
      {3, 80, "ab"},
      {5, 10, "\rline\r\rnext\r"},
      {24, 70, std::string(40, 'x') + "\r" + std::string(17, 'y')},
      {12, 1, std::string(200, 'z')},
      {7, 33, ""},
      // Every length up to sixteen, with and without a 13 near either end.
      {2, 75, "abcdefghijk"},
      {2, 5, "abcdefgh\r"},
      {2, 5, "abc\rdefghijkl"},
      {2, 5, "ab\rc"},
      {2, 5, "abcdef\r"},
      {2, 72, "abcdefghijklmno"},
      {2, 70, "abcdefghijklmnop"},
  };
  for (const auto& c : cases) {
    MemoryDisplay otherDisplay;
    TextScreen oneByOne{otherDisplay};
    for (TextScreen* s : {&screen, &oneByOne}) {
      s->setColours(14, 1);
      s->clearScreen();
      s->placeCursor(c.row, c.column);
      // Moving the cursor ends an override, so comparing displayCursor() also checks that both
      // ways drop it alike. With the empty text the loop puts nothing and Hidden stays, so
      // putCharacters must keep it too.
      s->overrideCursor(CursorOverride::Hidden);
    }
    screen.putCharacters(c.text);
    for (const char ch : c.text) oneByOne.putChar(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(screen.image().cells, oneByOne.image().cells) << c.text;
    EXPECT_EQ(screen.cursorPosition(), oneByOne.cursorPosition()) << c.text;
    EXPECT_EQ(screen.displayCursor(), oneByOne.displayCursor()) << c.text;
  }
}

TEST_F(TextScreenTest, ClearScreenBlanksEveryRowAndKeepsTheCursorShown) {
  screen.placeCursor(25, 5, 1, 1, 12);
  screen.writeText("x");
  screen.setColours(14, 1);
  screen.clearScreen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen.image().at(row, 5), (Cell{' ', 0x1E})) << "row " << row;
  }
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{1, 1}));
  EXPECT_TRUE(screen.displayCursor().visible);
}

TEST_F(TextScreenTest, KeyLineShowsTheTenKeyNumbers) {
  screen.clearScreen();
  screen.placeCursor(3, 7);
  screen.setKeyLine(true);
  std::string expected(80, ' ');
  // Each number starts a field of 8 columns: key 1 at column 1, key 10 at offset 72, which is
  // column 73. Replacing two characters for 10 keeps the string at 80.
  for (int key = 1; key <= 10; ++key)
    expected.replace((key - 1) * 8, key < 10 ? 1 : 2, std::to_string(key));
  EXPECT_EQ(rowText(screen.image(), 25), expected);
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{3, 7}));
  // Clearing the screen must leave the key line standing; only switching it off blanks row 25.
  screen.clearScreen();
  EXPECT_EQ(rowText(screen.image(), 25), expected);
  screen.setKeyLine(false);
  EXPECT_EQ(rowText(screen.image(), 25), std::string(80, ' '));
}

TEST_F(TextScreenTest, OverrideLastsUntilTheCursorMoves) {
  // Hidden, with shape 1 to 12. The insert shape has to show the cursor anyway and raise only the
  // start line to 4; after putChar the hidden state is back.
  screen.placeCursor(7, 46, 0, 1, 12);
  screen.overrideCursor(CursorOverride::InsertShape);
  DisplayCursor shown = screen.displayCursor();
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.startLine, 4);
  EXPECT_EQ(shown.stopLine, 12);
  screen.putChar('a');
  EXPECT_FALSE(screen.displayCursor().visible);
}

TEST_F(TextScreenTest, ConsoleTextKeepsTheCellColours) {
  screen.setColours(15, 6);
  screen.clearScreen();
  screen.placeCursor(10, 5);
  // These colours would give 0x70. The cell keeping 0x6F from the clear shows that console text
  // changes characters only.
  screen.setColours(0, 7);
  screen.writeConsoleText("\r\nOut\r\n");
  EXPECT_EQ(screen.image().at(11, 1), (Cell{'O', 0x6F}));
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{12, 1}));
}

// Console text moves down a row the way a line end does: a wrap or a line
// feed on row 24 or 25 scrolls rows 1 to 24 and goes on in row 24, and row 25
// keeps what it shows.
TEST_F(TextScreenTest, ConsoleTextWrapsAndScrollsLikeALineEnd) {
  struct Case {
    int row;
    std::string text;
    std::string rowTwentyThree;  // columns 1 to 5
    std::string rowTwentyFour;   // columns 1 to 5
    std::string rowTwentyFive;   // columns 75 to 80
    CursorPosition cursor;
  };
  // In the first case 012345 fills columns 75 to 80 of row 25, the wrap scrolls "last " up to row
  // 23, and 6789 goes to row 24. In the third the line feed alone keeps column 78, so 45 lands in
  // 78 and 79 and the cursor stops at 80; with the carriage return in the fourth, 45 starts at
  // column 1.
  const Case cases[] = {
      {25, "0123456789", "last ", "6789 ", "012345", {24, 5}},
      {24, "0123456789", "last ", "6789 ", "bottom", {24, 5}},
      {25, "012\n45", "last ", "     ", "012tom", {24, 80}},
      {25, "012\r\n45", "last ", "45   ", "012tom", {24, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " from row " + std::to_string(c.row));
    screen.clearScreen();
    screen.placeCursor(24, 1);
    screen.writeText("last ");
    screen.placeCursor(25, 75);
    // Six characters from column 75 end in column 80, so the text fits without moving to another
    // row.
    screen.writeText("bottom");
    screen.placeCursor(c.row, 75);
    screen.writeConsoleText(c.text);
    EXPECT_EQ(rowText(screen.image(), 23, 1, 5), c.rowTwentyThree);
    EXPECT_EQ(rowText(screen.image(), 24, 1, 5), c.rowTwentyFour);
    EXPECT_EQ(rowText(screen.image(), 25, 75, 80), c.rowTwentyFive);
    EXPECT_EQ(screen.cursorPosition(), c.cursor);
  }
}

TEST_F(TextScreenTest, RestoreSwitchesTheKeyLineOffAndShowsTheCursor) {
  screen.setColours(14, 1);
  screen.setKeyLine(true);
  // Hides the cursor first, so that the visible one found after restoreScreen() is its doing.
  screen.placeCursor(1, 1, 0);
  screen.restoreScreen();
  EXPECT_TRUE(display.restored());
  EXPECT_TRUE(display.shown().cursor.visible);
  // The key line had its 1 in this cell; a blank in the current colours shows that row 25 was
  // cleared before the display was given back.
  EXPECT_EQ(display.shown().at(25, 1), (Cell{' ', 0x1E}));
}

}  // namespace
}  // namespace quobex
