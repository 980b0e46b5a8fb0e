// The program in a real terminal: tmux at 80 x 25, keys typed as a person
// would, the screen read back with its colours.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace quobex {
namespace {

using testing::TerminalCell;
using testing::TmuxOptions;
using testing::TmuxSession;

// Terminal colour numbers of the PC colours in the 16-colour palette; a
// brown background is red there (bright white cannot be read on yellow).
constexpr int kBlack = 0, kRed = 1, kBrownBackground = kRed, kBlue = 4, kWhite = 7;
// The bright colours are the plain ones plus 8: 12 is blue (4 + 8) and 15 is white (7 + 8).
constexpr int kBrightBlue = 12, kYellow = 11, kBrightWhite = 15;

// Every test here starts its own session through startPastTheName() and begins on the form with
// the cursor in the first field, on row 12.
class ProgramInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the program and answers the customer-name question, which the
  // first pass asks (these tests are about the terminal, not the dialog).
  std::unique_ptr<TmuxSession> startPastTheName(
      const TmuxOptions& options = testing::utf8Terminal()) {
    // The waits follow the program's own order: title, name question, form. ENTER alone gives an
    // empty name, which is accepted. Failures are recorded with EXPECT because a function that
    // returns a value cannot use ASSERT.
    auto session = std::make_unique<TmuxSession>(QUOBEX_BINARY, options);
    EXPECT_TRUE(session->waitForText(4, "BRENDAVIK"));
    EXPECT_TRUE(session->waitForText(7, "Type customer's name:", std::chrono::seconds(15)));
    session->sendKeys("Enter");
    EXPECT_TRUE(session->waitForText(5, "UP ............... Move to next field"));
    return session;
  }

  // Takes the cell itself, so the caller indexes the grid from zero and must make sure the cell
  // exists.
  static void expectColours(const TerminalCell& cell, int foreground, int background,
                            const std::string& where) {
    EXPECT_EQ(cell.foreground, foreground) << where;
    EXPECT_EQ(cell.background, background) << where;
  }
};

TEST_F(ProgramInTerminal, TitleRowsAndRuleLineHaveTheirColours) {
  auto session = startPastTheName();
  EXPECT_EQ(session->row(2).substr(19, 45), std::string(15, ' ') + "QUOBEX" + std::string(24, ' '));
  // 15 blanks, 9 letters and 15 blanks make 39 columns, starting in column 19.
  EXPECT_EQ(session->row(4).substr(18, 39),
            std::string(15, ' ') + "BRENDAVIK" + std::string(15, ' '));
  std::string rule;
  // Each of the 73 characters takes three bytes in UTF-8, so offsets in this row are not columns;
  // the test searches for the rule instead of cutting it out.
  for (int i = 0; i < 73; ++i) rule += "\u2550";
  EXPECT_NE(session->row(11).find(" " + rule + " "), std::string::npos);

  const auto cells = session->screenCells();
  ASSERT_GE(cells.size(), 12u);
  // The name follows 15 blanks from offset 19, so index 34 is its first letter; on row 4, 18 + 15
  // gives 33 in the same way.
  expectColours(cells[1][34], kBlack, kWhite, "QUOBEX");
  expectColours(cells[2][35], kBrightBlue, kWhite, "from");
  expectColours(cells[3][33], kWhite, kBlack, "BRENDAVIK");
  expectColours(cells[10][5], kYellow, kBlue, "rule line");
  expectColours(cells[4][20], kYellow, kRed, "help box");
  EXPECT_EQ(session->cursorRow(), 12);
  EXPECT_EQ(session->cursorColumn(), 52);
}

TEST_F(ProgramInTerminal, EscapeLeavesABlueScreenAndTheTerminalAsItWas) {
  auto session = startPastTheName();
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
  // The session outlives the program, so its last screen can still be read after the exit.
  const auto cells = session->screenCells();
  ASSERT_GE(cells.size(), 24u);
  for (const int row : {0, 11, 23}) {
    // The terminal may report a row shorter than it is, and indexing past its end would be
    // undefined.
    ASSERT_GE(cells[row].size(), 80u) << row;
    // The first, a middle and the last column, so that a row coloured only in part is noticed.
    for (const int column : {0, 40, 79}) {
      EXPECT_EQ(cells[row][column].background, kBlue) << row << "," << column;
    }
  }
  // Without this, two empty records would compare equal and the next check would pass on nothing.
  EXPECT_FALSE(session->sttyBefore().empty());
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

TEST_F(ProgramInTerminal, SigtermEndsThroughTheEndSequence) {
  auto session = startPastTheName();
  // Must be fatal: kill() with 0 or a negative number signals whole groups of processes, the
  // test's own among them.
  ASSERT_GT(session->programPid(), 0);
  ::kill(session->programPid(), SIGTERM);
  // The shell's convention for an end by signal: 128 + 15 = 143.
  EXPECT_EQ(session->waitForExit(), 128 + SIGTERM);
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

TEST_F(ProgramInTerminal, TypicalCalculationShowsTheResultInBrightWhiteOnBrown) {
  auto session = startPastTheName();
  // Three rows down from row 12 is row 15; four steps of 5 raise its 80 to 100. That adds 20 KB to
  // the start answer: 743.588 + 20 = 763.588, shown as 0.764 and 764.
  for (int i = 0; i < 3; ++i) session->sendKeys("Down");
  for (int i = 0; i < 4; ++i) session->sendKeys("Right");
  ASSERT_TRUE(session->waitForText(15, "[  100 ] Mb"));
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(22, "Ready to Calculate using these Values? (y/n)"));
  session->typeText("y");
  ASSERT_TRUE(session->waitForText(23, "kilobytes)"));
  // The trailing blanks belong to the check: the upper row is written 43 columns wide, the lower
  // 46.
  EXPECT_EQ(session->row(22).substr(19, 43), "     RAM required =  0.764 MegaBytes       ");
  EXPECT_EQ(session->row(23).substr(19, 46), "           (or   764 kilobytes)               ");
  const auto cells = session->screenCells();
  expectColours(cells[21][25], kBrightWhite, kBrownBackground, "result row 22");
  expectColours(cells[22][40], kBrightWhite, kBrownBackground, "result row 23");

  session->typeText("x");
  ASSERT_TRUE(session->waitForText(5, "UP ............... Move to next field"));
  EXPECT_TRUE(session->waitForText(22, std::string(60, ' ')));
  // Back on the field that was changed last, not on the first one.
  EXPECT_EQ(session->cursorRow(), 15);
  EXPECT_EQ(session->cursorColumn(), 52);
}

// With 256 colours (tmux's own entry, which has no background-colour erase)
// the result rows are the palette's brown (130) and white (231), not the
// terminal's yellow, and their blanks are written in colour.
TEST_F(ProgramInTerminal, With256ColoursTheResultIsThePalettesBrown) {
  TmuxOptions options = testing::utf8Terminal();
  // Only the terminal type differs from the other tests, so the colours expected below follow from
  // it alone.
  options.term = "tmux-256color";
  auto session = startPastTheName(options);
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(22, "Ready to Calculate using these Values? (y/n)"));
  session->typeText("y");
  ASSERT_TRUE(session->waitForText(23, "kilobytes)"));
  const auto cells = session->screenCells();
  constexpr int kPaletteBrown = 130, kPaletteBrightWhite = 231;
  expectColours(cells[21][25], kPaletteBrightWhite, kPaletteBrown, "result row 22");
  // Row 23 opens with 11 blanks from index 19, so this cell holds no glyph, only background.
  EXPECT_EQ(cells[22][19].background, kPaletteBrown) << "a blank of row 23";
  // The row is 46 columns wide from index 19, so its last cell is 19 + 46 - 1 = 64.
  EXPECT_EQ(cells[22][64].background, kPaletteBrown) << "the last blank of row 23";
}

TEST_F(ProgramInTerminal, NoAndEscapeAtTheQuestionReturnWithoutAResult) {
  auto session = startPastTheName();
  // Both answers run in one session, so the second pass also shows that the form still works after
  // the first refusal.
  for (const char* answer : {"n", "Escape"}) {
    session->sendKeys("Enter");
    ASSERT_TRUE(session->waitForText(22, "(y/n)"));
    session->sendKeys(answer);
    // The question must be gone before row 23 is read; otherwise a result still to come could be
    // missed.
    EXPECT_TRUE(session->waitForText(22, std::string(60, ' '))) << answer;
    EXPECT_EQ(session->row(23).find("kilobytes"), std::string::npos);
  }
  // The same key that only went back from the question ends the program when pressed on the form.
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
}

}  // namespace
}  // namespace quobex
