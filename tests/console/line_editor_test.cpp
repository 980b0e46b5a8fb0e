// The line editor's keys: key sequences in; the line, its cursor index, the
// bells and the screen out. Keys come at a person's pace unless a step says
// they were typed ahead.
#include <gtest/gtest.h>

#include <string>

#include "console/line_input.h"
#include "support/line_test_keys.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace quobex {
namespace {

using namespace quobex::testing;

constexpr int kRow = 5;
constexpr int kStartColumn = 7;  // after "Name? " written at column 1

// CTRL with a key is that key's code less 64, the code of @: ctrl('R') is 82 - 64 = 18. The same
// sum serves the signs above Z, so ctrl(']') is 29 and ctrl('_') is 31.
KeyStep ctrl(char letter) { return KeyStep(std::string(1, static_cast<char>(letter - '@'))); }

// One line edited on its own display, screen and key queue, so insert mode, bells and text cannot
// carry over between table cases. The member order matters: screen refers to display, and reader
// to keys and screen.
struct EditorRun {
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  EditLine line;
  DisplayCursor cursorBeforeEnter;

  EditorRun() { screen.placeCursor(kRow, 1, 1, 1, 12); }

  // Types the steps and ENTER into a fresh line after the prompt "Name".
  void edit(std::initializer_list<KeyStep> steps) {
    keys.add(steps);
    keys.add({"\r"});
    line = startLine(screen, "Name");
    editLine(screen, reader, line);
    // shown() is the last image presented, the one from the wait for ENTER; the screen's own
    // cursor has by now moved on to the next row.
    cursorBeforeEnter = display.shown().cursor;
  }

  // What the screen shows from the start position, as many cells as given.
  std::string shown(int cells) const {
    return rowText(screen.image(), kRow, kStartColumn, kStartColumn + cells - 1);
  }
};

// The initializer_list does not own its steps. Their array lives as long as the case because the
// tables brace-initialise the cases in place; a case returned from a helper function would be left
// with steps that are gone.
struct EditorCase {
  const char* name;
  std::initializer_list<KeyStep> steps;
  std::string characters;
  std::size_t cursor;
  int bells = 0;
};

std::string blanks(std::size_t count) { return std::string(count, ' '); }

TEST(LineEditor, KeysOfTheEditingLoop) {
  // BACKSPACE at index 0 takes the character under the cursor, so abc becomes bc, and RIGHT at the
  // end types a blank. TAB fills to the next multiple of 8: 5 blanks from index 3, a full 8 from
  // index 8. In overwrite mode the blanks replace text, so abcdefghij loses defgh and keeps ij. A
  // bell key rings once and leaves line and cursor alone; the silent keys do not ring.
  const EditorCase cases[] = {
      {"typed", {"abc"}, "abc", 3},
      {"overwrite by default", {"abcd", kHome, "xy"}, "xycd", 2},
      {"INSERT inserts", {"abcd", kHome, kInsert, "xy"}, "xyabcd", 2},
      {"CTRL+R inserts", {"ab", kHome, ctrl('R'), "x"}, "xab", 1},
      {"INSERT twice overwrites", {"ab", kHome, kInsert, kInsert, "x"}, "xb", 1},
      {"LEFT switches insert off", {"abc", kInsert, kLeft, "x"}, "abx", 3},
      {"HOME switches insert off", {"abc", kInsert, kHome, "x"}, "xbc", 1},
      {"CTRL+J switches insert off", {"abc", kHome, kInsert, "\n", "x"}, "xbc", 1},
      {"DELETE keeps insert", {"abc", kHome, kInsert, kDelete, "x"}, "xbc", 1},
      {"bell key keeps insert", {"ab", kHome, kInsert, kUp, "x"}, "xab", 1, 1},
      {"BACKSPACE", {"abc", kLeft, "\b"}, "ac", 1},
      {"BACKSPACE at index 0", {"abc", kHome, "\b"}, "bc", 0},
      {"BACKSPACE on an empty line", {"\b"}, "", 0},
      {"DELETE", {"abc", kHome, kRight, kDelete}, "ac", 1},
      {"DELETE at the end", {"abc", kDelete}, "abc", 3},
      {"LEFT at index 0", {"ab", kHome, kLeft}, "ab", 0},
      {"CTRL+] is LEFT", {"ab", ctrl(']'), "x"}, "ax", 2},
      {"RIGHT over a character", {"abc", kHome, kRight, "x"}, "axc", 2},
      {"RIGHT at the end types a blank", {"abc", kRight}, "abc ", 4},
      {"CTRL+backslash is RIGHT", {"abc", ctrl('\\'), "d"}, "abc d", 5},
      {"END", {"abc", kHome, kEnd, "d"}, "abcd", 4},
      {"CTRL+K and CTRL+N", {"abc", ctrl('K'), "x", ctrl('N'), "y"}, "xbcy", 4},
      {"CTRL+END", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2},
      {"CTRL+E", {"abcdef", kLeft, kLeft, ctrl('E')}, "abcd", 4},
      {"ESCAPE", {"abc", "\x1B"}, "", 0},
      {"CTRL+U then typing", {"abc", ctrl('U'), "x"}, "x", 1},
      {"TAB at index 3", {"abc", "\t"}, "abc" + blanks(5), 8},
      {"TAB at index 8", {"abcdefgh", "\t"}, "abcdefgh" + blanks(8), 16},
      {"TAB overwrites", {"abcdefghij", kHome, kRight, kRight, kRight, "\t"}, "abc     ij", 8},
      {"TAB inserts", {"abcd", kHome, kInsert, "\t"}, blanks(8) + "abcd", 8},
      {"control characters are typed",
       {"a", ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('W'),
        ctrl('X'), ctrl('Y'), ctrl('Z'), "\x7F"},
       "a\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A\x7F",
       13},
      {"characters above 127 are typed", {"\x82\xE1"}, "\x82\xE1", 2},
      {"bell keys",
       {"ab", kUp, kDown, kPageUp, kPageDown, kCtrlHome, kShiftTab, kCtrl2, kAltA, kAlt1, kShiftF1,
        ctrl('G'), ctrl('L'), ctrl('^'), ctrl('_')},
       "ab",
       2,
       14},
      {"more bell keys",
       {"ab", kCtrlPageUp, kCtrlPageDown, kCtrlPrintScreen, kShiftF12, kCtrlF10, kAltF12, kAltZ,
        kAltP, kAltEquals},
       "ab",
       2,
       9},
      {"silent keys", {"ab", kLeft, kF1, kF10, kF11, kF12, KeyPair{0, 1}}, "ab", 1},
  };
  for (const auto& c : cases) {
    EditorRun run;
    run.edit(c.steps);
    EXPECT_EQ(run.line.characters, c.characters) << c.name;
    EXPECT_EQ(run.line.cursor, c.cursor) << c.name;
    EXPECT_EQ(run.display.bells(), c.bells) << c.name;
    EXPECT_EQ(run.shown(static_cast<int>(c.characters.size()) + 3), c.characters + "   ") << c.name;
    // Adding the index gives the column because no line here reaches column 80; the longest, 16
    // characters, ends in column 22.
    EXPECT_EQ(run.cursorBeforeEnter.column, kStartColumn + static_cast<int>(c.cursor)) << c.name;
    EXPECT_EQ(run.cursorBeforeEnter.row, kRow) << c.name;
  }
}

// Whether each key keeps insert mode or switches it off, seen in the cursor
// shape shown while the editor waits for the next key.
TEST(LineEditor, InsertModeKeptOrSwitchedOffByEachKey) {
  struct Case {
    const char* name;
    KeyStep key;
    bool kept;
  };
  const Case cases[] = {
      {"a typed character", "x", true},
      {"CTRL+A", ctrl('A'), true},
      {"BACKSPACE", "\b", true},
      {"DELETE", kDelete, true},
      {"TAB", "\t", true},
      {"CTRL+T", ctrl('T'), true},
      {"F1", kF1, true},
      {"F12", kF12, true},
      {"a bell key", kDown, true},
      {"ALT+A", kAltA, true},
      {"LEFT", kLeft, false},
      {"CTRL+]", ctrl(']'), false},
      {"RIGHT", kRight, false},
      {"CTRL+backslash", ctrl('\\'), false},
      {"HOME", kHome, false},
      {"CTRL+K", ctrl('K'), false},
      {"END", kEnd, false},
      {"CTRL+N", ctrl('N'), false},
      {"CTRL+LEFT", kCtrlLeft, false},
      {"CTRL+B", ctrl('B'), false},
      {"CTRL+RIGHT", kCtrlRight, false},
      {"CTRL+F", ctrl('F'), false},
      {"CTRL+END", kCtrlEnd, false},
      {"CTRL+E", ctrl('E'), false},
      {"ESCAPE", "\x1B", false},
      {"CTRL+U", ctrl('U'), false},
      {"CTRL+J", "\n", false},
      {"INSERT", kInsert, false},
  };
  for (const auto& c : cases) {
    EditorRun run;
    // INSERT comes after the LEFTs because LEFT would switch it off again. The cursor then stands
    // at index 2 of abcd, with characters on both sides for the key to work on.
    run.edit({"abcd", kLeft, kLeft, kInsert, c.key});
    EXPECT_EQ(run.cursorBeforeEnter.startLine, c.kept ? kInsertStartLine : 1) << c.name;
    EXPECT_EQ(run.cursorBeforeEnter.stopLine, 12) << c.name;
    EXPECT_TRUE(run.cursorBeforeEnter.visible) << c.name;
  }
}

TEST(LineEditor, WordMoves) {
  const std::string text = "one two, three";
  // The words start at 0, 4 and 9 and the text ends at 14. CTRL+RIGHT goes to the next word start,
  // or to the end from the last word; CTRL+LEFT goes back to a word start and stays at 0 once
  // there. Character 0x82 separates words, so the stop in that case is 3, not 0. Its literal is in
  // two pieces because the c and d would otherwise be read as hex digits.
  const EditorCase cases[] = {
      {"CTRL+RIGHT from the start", {text, kHome, kCtrlRight}, text, 4},
      {"CTRL+RIGHT over a comma", {text, kHome, kCtrlRight, kCtrlRight}, text, 9},
      {"CTRL+RIGHT in the last word", {text, kHome, ctrl('F'), ctrl('F'), ctrl('F')}, text, 14},
      {"CTRL+RIGHT from a separator", {text, kHome, kRight, kRight, kRight, kCtrlRight}, text, 4},
      {"CTRL+LEFT from the end", {text, kCtrlLeft}, text, 9},
      {"CTRL+LEFT inside a word", {text, kLeft, kLeft, ctrl('B')}, text, 9},
      {"CTRL+LEFT to the start", {text, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft}, text, 0},
      {"CTRL+LEFT over separators",
       {"ab\x82"
        "cd-",
        kCtrlLeft},
       "ab\x82"
       "cd-",
       3},
      {"word moves switch insert off", {"ab cd", kInsert, kCtrlLeft, "x"}, "ab xd", 4},
  };
  for (const auto& c : cases) {
    EditorRun run;
    run.edit(c.steps);
    EXPECT_EQ(run.line.characters, c.characters) << c.name;
    EXPECT_EQ(run.line.cursor, c.cursor) << c.name;
    EXPECT_EQ(run.cursorBeforeEnter.column, kStartColumn + static_cast<int>(c.cursor)) << c.name;
  }
}

TEST(LineEditor, LineOfAtMost255Characters) {
  const std::string full(255, 'a');
  const std::string nearlyFull(250, 'a');
  // What would pass 255 characters is refused whole, with one bell. TAB at index 250 aims for 256,
  // so none of its 6 blanks is typed, and 9 characters typed ahead there are lost although 5 would
  // fit. Characters typed ahead are taken in groups of at most 16: from 239 the first group
  // reaches 255 exactly, and r and s are refused. Overwriting inside a full line adds no length,
  // so it rings no bell.
  const EditorCase cases[] = {
      {"the 256th character", {typedAhead(full), "b"}, full, 255, 1},
      {"insert at a full line", {typedAhead(full), kHome, kInsert, "b"}, full, 0, 1},
      {"overwrite at a full line", {typedAhead(full), kHome, "b"}, "b" + full.substr(1), 1},
      {"RIGHT at the end of a full line", {typedAhead(full), kRight}, full, 255, 1},
      {"TAB past the limit", {typedAhead(nearlyFull), "\t"}, nearlyFull, 250, 1},
      {"a group typed ahead is refused whole",
       {typedAhead(nearlyFull), typedAhead("bcdefghij")},
       nearlyFull,
       250,
       1},
      {"the group ends at 16 characters",
       {typedAhead(std::string(239, 'a')), typedAhead("bcdefghijklmnopqrs")},
       std::string(239, 'a') + "bcdefghijklmnopq",
       255,
       1},
      {"a character that fits after a refused group",
       {typedAhead(nearlyFull), typedAhead("bcdefghij"), "z"},
       nearlyFull + "z",
       251,
       1},
  };
  for (const auto& c : cases) {
    EditorRun run;
    run.edit(c.steps);
    // The column is not compared here: lines this long wrap over several rows, so the sum used in
    // the tests above would not hold.
    EXPECT_EQ(run.line.characters, c.characters) << c.name;
    EXPECT_EQ(run.line.cursor, c.cursor) << c.name;
    EXPECT_EQ(run.display.bells(), c.bells) << c.name;
  }
}

// With the cursor shown after the prompt at row 7, column 46, as in the
// customer-name dialog.
class LineScreen : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  EditLine line;

  void SetUp() override {
    // Colours 3 and 4 make the attribute 0x43, with the background in the high digit; the tests
    // expect it in written and in blanked cells.
    screen.setColours(3, 4);
    screen.placeCursor(7, 20, 1, 1, 12);
  }

  // The prompt has 24 characters and startLine adds a question mark and a blank, 26 cells in all.
  // From column 20 they fill columns 20 to 45, so the line starts in column 46.
  void start() { line = startLine(screen, "  Type customer's name: "); }
  // Runs the steps, then ENTER; the display as it was at the wait for ENTER.
  ScreenImage editUntilEnter(std::initializer_list<KeyStep> steps) {
    keys.add(steps);
    keys.add({"\r"});
    editLine(screen, reader, line);
    // A copy of the image from before ENTER moved the cursor or scrolled. text() reads
    // screen.image() instead, the state after ENTER, so rows can differ between the two.
    return display.shown();
  }
  std::string text(int row, int first, int last) {
    return rowText(screen.image(), row, first, last);
  }
};

TEST_F(LineScreen, PromptAndTypedTextInTheCurrentColours) {
  start();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{7, 46}));
  const ScreenImage shown = editUntilEnter({"Ann"});
  EXPECT_EQ(text(7, 20, 48), "  Type customer's name: ? Ann");
  for (int column = 20; column <= 48; ++column) {
    EXPECT_EQ(screen.image().at(7, column).attribute, 0x43) << column;
  }
  EXPECT_EQ(shown.cursor, (DisplayCursor{7, 49, true, 1, 12}));
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{8, 1}));
}

TEST_F(LineScreen, InsertModeShowsTheInsertShapeWhateverTheVisibility) {
  screen.placeCursor(7, 20, 0);
  start();
  keys.add({"ab", kInsert});
  keys.add({"\r"});
  const std::size_t presentsBefore = static_cast<std::size_t>(display.presents());
  editLine(screen, reader, line);
  ASSERT_GT(static_cast<std::size_t>(display.presents()), presentsBefore);
  EXPECT_EQ(display.shown().cursor, (DisplayCursor{7, 48, true, 4, 12}));
  EXPECT_FALSE(screen.displayCursor().visible);  // the program's own state again
  EXPECT_EQ(screen.startLine(), 1);

  // Overwrite mode shows the program's own shape, also while it is hidden.
  screen.placeCursor(9, 20);
  start();
  keys.add({"ab"});
  keys.add({"\r"});
  editLine(screen, reader, line);
  EXPECT_EQ(display.shown().cursor, (DisplayCursor{9, 48, true, 1, 12}));
  EXPECT_FALSE(screen.displayCursor().visible);
}

// The "? " ending in column 80: the line starts on column 1 of the next row,
// which scrolls the screen when the prompt stood on row 24.
TEST_F(LineScreen, PromptEndingInColumn80StartsTheLineOnTheNextRow) {
  screen.placeCursor(7, 55);
  start();
  EXPECT_EQ(text(7, 55, 80), "  Type customer's name: ? ");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{8, 1}));
  EXPECT_EQ(screen.image().at(8, 1).attribute, 0x43);

  screen.placeCursor(24, 55);
  start();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{24, 1}));
  EXPECT_EQ(text(23, 55, 80), "  Type customer's name: ? ");
  editUntilEnter({"Ann"});
  // Ann was typed on row 24; ENTER there scrolls it to row 23 and the prompt to row 22.
  EXPECT_EQ(text(23, 1, 3), "Ann");
}

TEST_F(LineScreen, EditsRewriteTheTailAndBlankWhatWasLost) {
  start();
  // The first BACKSPACE removes a, which shifts the rest left and blanks column 51; the second
  // removes f from the end and blanks column 50.
  editUntilEnter({"abcdef", kHome, kRight, "\b", kEnd, "\b"});
  EXPECT_EQ(line.characters, "bcde");
  EXPECT_EQ(text(7, 46, 52), "bcde   ");
  EXPECT_EQ(screen.image().at(7, 51).attribute, 0x43);
}

TEST_F(LineScreen, EscapeBlanksTheTextAndLeavesTheCursorAtTheStart) {
  start();
  const ScreenImage shown = editUntilEnter({"abcdef", kLeft, kLeft, "\x1B"});
  EXPECT_EQ(text(7, 44, 52), "?        ");
  EXPECT_EQ(shown.cursor.column, 46);
  EXPECT_EQ(shown.cursor.row, 7);
}

TEST_F(LineScreen, LineWrapsAfterColumn80AndStepsBackOverColumn1) {
  start();
  const std::string text35(35, 'x');  // columns 46 to 80
  ScreenImage shown = editUntilEnter({text35});
  EXPECT_EQ(text(7, 46, 80), text35);
  EXPECT_EQ(shown.cursor.row, 8);  // index 35: column 1 of the next row
  EXPECT_EQ(shown.cursor.column, 1);

  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{9, 1}));
  screen.placeCursor(9, 20);
  start();
  // 37 characters put the cursor at row 10, column 3. Three LEFTs give index 34, back over column
  // 1 to column 80 of row 9.
  shown = editUntilEnter({text35 + "yz", kLeft, kLeft, kLeft});
  EXPECT_EQ(text(9, 46, 80), text35);
  EXPECT_EQ(text(10, 1, 3), "yz ");
  EXPECT_EQ(shown.cursor.row, 9);
  EXPECT_EQ(shown.cursor.column, 80);
}

TEST_F(LineScreen, DeletionsAcrossTheWrapBlankTheLostCellsOnBothRows) {
  start();
  const std::string text36(36, 'x');  // columns 46 to 80, then column 1 of row 8
  // The first BACKSPACE empties column 1 of row 8 and the second column 80 of row 7, so blanks are
  // needed on both rows. The cursor ends at index 34, which is column 46 + 34 = 80.
  ScreenImage shown = editUntilEnter({text36, "\b", "\b"});
  EXPECT_EQ(line.characters, std::string(34, 'x'));
  EXPECT_EQ(text(7, 46, 80), std::string(34, 'x') + " ");
  EXPECT_EQ(text(8, 1, 2), "  ");
  EXPECT_EQ(shown.cursor.row, 7);
  EXPECT_EQ(shown.cursor.column, 80);

  screen.placeCursor(10, 20);
  start();
  shown = editUntilEnter({std::string(40, 'y'), kHome, kRight, "\x1B"});
  EXPECT_EQ(text(10, 46, 80), std::string(35, ' '));
  EXPECT_EQ(text(11, 1, 6), std::string(6, ' '));
  EXPECT_EQ(shown.cursor.row, 10);
  EXPECT_EQ(shown.cursor.column, 46);
}

TEST_F(LineScreen, EnterOnAnUpperRowPutsTheNextOutputInsideTheLine) {
  start();
  // 35 characters fill columns 46 to 80 and 5 go to row 8. ENTER moves to the row below the
  // cursor, not below the line, so after HOME that is row 8, where the next output covers the
  // typed text.
  editUntilEnter({std::string(40, 'x'), kHome});
  EXPECT_EQ(text(8, 1, 5), "xxxxx");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{8, 1}));
}

TEST_F(LineScreen, LineScrollsWhenItRunsPastRow24) {
  screen.placeCursor(25, 1);
  screen.putChar('!');  // row 25 lies outside the scrolling area
  screen.placeCursor(24, 1);
  line = startLine(screen, "Name");
  // The prompt and 74 characters fill row 24, which scrolls to row 23 before bcd is typed. The
  // checks use the image from before ENTER, since ENTER on row 24 scrolls once more.
  const ScreenImage shown = editUntilEnter({std::string(74, 'a') + "bcd"});
  EXPECT_EQ(rowText(shown, 23, 1, 80), "Name? " + std::string(74, 'a'));
  EXPECT_EQ(rowText(shown, 24, 1, 4), "bcd ");
  EXPECT_EQ(shown.cursor.row, 24);
  EXPECT_EQ(shown.cursor.column, 4);
  EXPECT_EQ(shown.at(25, 1).character, '!');
}

TEST_F(LineScreen, LineEndingInColumn80OnRow24ScrollsAtOnce) {
  screen.placeCursor(24, 1);
  line = startLine(screen, "Name");
  // The 74th character lands in column 80 and brings the scroll at once, without waiting for a
  // 75th, because the cursor needs a cell at column 1 of the next row.
  const ScreenImage shown = editUntilEnter({std::string(74, 'a')});
  EXPECT_EQ(rowText(shown, 23, 75, 80), "aaaaaa");
  EXPECT_EQ(rowText(shown, 24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(shown.cursor.row, 24);
  EXPECT_EQ(shown.cursor.column, 1);
  // After ENTER the row below the cursor's cell: the screen scrolls again.
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{24, 1}));
  EXPECT_EQ(text(22, 75, 80), "aaaaaa");
}

TEST_F(LineScreen, HomeAfterAScrollFindsTheStartAgain) {
  screen.placeCursor(24, 1);
  line = startLine(screen, "Name");
  // The scroll moves the start of the line from row 24 to row 23. The start row the editor works
  // from has to move with it, or HOME would land on row 24.
  const ScreenImage shown = editUntilEnter({std::string(80, 'a'), kHome});
  EXPECT_EQ(shown.cursor.row, 23);
  EXPECT_EQ(shown.cursor.column, 7);
}

// A prompt that does not fit on row 20 moves to row 21, and the line runs
// on to row 24. ENTER there: the line end scrolls the line up one row and
// leaves the function-key line on row 25 alone.
TEST_F(LineScreen, EnterOnRow24ScrollsTheLineUpAndKeepsTheKeyLine) {
  // From column 58 the 26 cells would end in column 83, so the prompt takes columns 1 to 26 of row
  // 21. Of the 220 characters, 54 + 80 + 80 = 214 fill rows 21 to 23 and 6 stand on row 24,
  // leaving the cursor in column 7.
  screen.placeCursor(20, 58);
  start();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{21, 27}));
  const ScreenImage shown = editUntilEnter({typedAhead(std::string(220, 'a')), ctrl('T')});
  EXPECT_EQ(shown.cursor.row, 24);
  EXPECT_EQ(shown.cursor.column, 7);
  EXPECT_EQ(text(20, 1, 80), "  Type customer's name: ? " + std::string(54, 'a'));
  EXPECT_EQ(text(21, 1, 80), std::string(80, 'a'));
  EXPECT_EQ(text(22, 1, 80), std::string(80, 'a'));
  EXPECT_EQ(text(23, 1, 80), std::string(6, 'a') + std::string(74, ' '));
  EXPECT_EQ(text(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen.image().at(24, 1).attribute, 0x43);
  EXPECT_EQ(text(25, 1, 10), "1       2 ");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{24, 1}));
}

TEST_F(LineScreen, CtrlTSwitchesTheFunctionKeyLine) {
  start();
  editUntilEnter({"ab", ctrl('T'), "c"});
  EXPECT_TRUE(screen.keyLineOn());
  EXPECT_EQ(text(25, 1, 10), "1       2 ");
  EXPECT_EQ(line.characters, "abc");
  // The switch belongs to the screen, not to the line: it stays on through ENTER, and CTRL+T in
  // the next line turns it off.
  start();
  editUntilEnter({ctrl('T')});
  EXPECT_FALSE(screen.keyLineOn());
  EXPECT_EQ(text(25, 1, 10), std::string(10, ' '));
}

TEST_F(LineScreen, ControlCharactersShowAsTheirSymbols) {
  start();
  editUntilEnter({"a", ctrl('A'), ctrl('Z')});
  EXPECT_EQ(screen.image().at(7, 47).character, 1);
  EXPECT_EQ(screen.image().at(7, 48).character, 26);
}

TEST(LineEditorBreak, BreakLeavesTheCursorAfterTheTypedText) {
  for (const KeyPair breakKey : {KeyPair{3, 0}, kCtrlBreak}) {
    MemoryDisplay display;
    TextScreen screen{display};
    ScriptedKeys keys;
    KeyReader reader{keys, screen};
    screen.placeCursor(7, 20, 1, 1, 12);
    // The keys after the break would finish the line if the break were ignored, and the
    // ADD_FAILURE below would then be reached. It does not leave the test, so the second break key
    // is still tried.
    keys.add({"Smith", kHome, breakKey, "more\r"});
    std::string name = "kept";
    try {
      readLineWithPrompt(screen, reader, "  Type customer's name: ", name);
      ADD_FAILURE() << "the break did not end the program";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.cause, EndCause::Break);
    }
    EXPECT_EQ(name, "kept");
    // HOME had put the cursor in column 46, but a break moves it past all five typed characters:
    // 46 + 5 = 51.
    EXPECT_EQ(screen.cursorPosition(), (CursorPosition{7, 51}));
  }
}

TEST(LineEditorRedirected, EndOfInputWhileALineIsReadIsFailure62) {
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  // Set before the reader is built, as in the other redirected tests. The input holds no ENTER, so
  // its end comes while the line is still open.
  keys.setRedirected(true);
  keys.type("Ann");
  KeyReader reader{keys, screen};
  std::string name;
  try {
    readLineWithPrompt(screen, reader, "Name", name);
    ADD_FAILURE() << "the end of input did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    EXPECT_EQ(end.number, failure::kInputPastEnd);
  }
}

TEST(LineEditorRedirected, BytesAreTheKeys) {
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  keys.setRedirected(true);
  // Byte 8 acts as BACKSPACE and turns Bob into Bo, x makes it Box, and the carriage return ends
  // the line. The hex escape stops before x because x is no hex digit.
  keys.type("Bob\x08x\r");
  KeyReader reader{keys, screen};
  std::string name;
  readLineWithPrompt(screen, reader, "Name", name);
  EXPECT_EQ(name, "Box");
}

}  // namespace
}  // namespace quobex
