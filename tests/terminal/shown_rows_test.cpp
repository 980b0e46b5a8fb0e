// The rows a terminal of 24 rows shows: 1 to 24, or 2 to 25 while the
// function-key line is on, unless the cursor stands on row 1.
#include "platform/terminal/shown_rows.h"

#include <gtest/gtest.h>

#include "console/text_screen.h"
#include "support/screen_text.h"

namespace quobex {
namespace {

using testing::rowText;

// The form's look: a white screen with text on row 2 and the cursor on a
// value; the key line on row 25 when asked for.
ScreenImage screenWith(bool keyLine, DisplayCursor cursor, int background = 7) {
  MemoryDisplay display;
  TextScreen screen(display);
  // Set before the clear so that the cleared blanks carry the background; the case with background
  // 1 needs them coloured down to row 25.
  screen.setColours(0, background);
  screen.clearScreen();
  screen.placeCursor(2, 35);
  screen.writeText("QUOBEX");
  screen.setKeyLine(keyLine);
  screen.present();
  ScreenImage image = display.shown();
  // Replaces the cursor the drawing left, so a case can put it on any row, visible or hidden,
  // without changing the cells.
  image.cursor = cursor;
  return image;
}

TEST(ShownRowsTest, TheKeyLineMovesTheRowsShownOnATerminalOf24Rows) {
  const DisplayCursor onAValue{12, 52, true, 1, 12};
  const DisplayCursor visibleOnRow1{1, 1, true, 1, 12};
  const DisplayCursor hiddenOnRow1{1, 1, false, 1, 12};
  const DisplayCursor onRow25{25, 1, true, 1, 12};
  struct Case {
    const char* what;
    ScreenImage image;
    int terminalRows;
    int firstRow;
  };
  // At 24 rows the answer is 2 when row 25 holds the key line or the cursor, but a visible cursor
  // on row 1 keeps it at 1. Coloured blanks alone do not count as content. With 25 rows or more,
  // or a size of 0, it stays 1.
  const Case cases[] = {
      {"no key line", screenWith(false, onAValue), 24, 1},
      {"the key line", screenWith(true, onAValue), 24, 2},
      {"the key line, the cursor on row 1", screenWith(true, visibleOnRow1), 24, 1},
      {"the key line, a hidden cursor on row 1", screenWith(true, hiddenOnRow1), 24, 2},
      {"blanks in colour on row 25", screenWith(false, onAValue, 1), 24, 1},
      {"the cursor on row 25", screenWith(false, onRow25), 24, 2},
      {"the key line on 25 rows", screenWith(true, onAValue), 25, 1},
      {"the key line on 30 rows", screenWith(true, onAValue), 30, 1},
      {"the key line, size untold", screenWith(true, onAValue), 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstShownRow(c.image, c.terminalRows), c.firstRow) << c.what;
  }
}

ScreenImage shownFrom(const ScreenImage& image, int firstRow) {
  ScreenImage shown;
  putShownFrom(image, firstRow, shown);
  return shown;
}

TEST(ShownRowsTest, TheImageMovesUpWithItsCursor) {
  const ScreenImage image = screenWith(true, DisplayCursor{12, 52, true, 1, 12});
  EXPECT_EQ(shownFrom(image, 1), image);
  const ScreenImage shown = shownFrom(image, 2);
  // Stops one row short because row + 1 must stay inside the image; the last row is checked on its
  // own below.
  for (int row = 1; row < kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_EQ(shown.at(row, column), image.at(row + 1, column)) << row << "," << column;
    }
  }
  // Written at row 2, column 35: one row up is row 1, and substr counts from 0, hence 34.
  EXPECT_EQ(rowText(shown, 1).substr(34, 6), "QUOBEX");
  EXPECT_EQ(rowText(shown, 24).substr(0, 10), "1       2 ");
  // No row lies below 25 to move up, so the last one must come out blank.
  EXPECT_EQ(rowText(shown, 25), std::string(kScreenColumns, ' '));
  // Row 12 less the one row hidden at the top gives 11; the column stays.
  EXPECT_EQ(shown.cursor, (DisplayCursor{11, 52, true, 1, 12}));
}

}  // namespace
}  // namespace quobex
