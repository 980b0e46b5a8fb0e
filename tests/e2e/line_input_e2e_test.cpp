// The customer's name typed in a real terminal: the box, the refused line
// and its prompt below the box, the quoted form, and the break.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/offer_key.h"
#include "support/tmux_session.h"

namespace quobex {
namespace {

using testing::TerminalCell;
using testing::TmuxSession;

// Terminal colour numbers of the PC colours in the 16-colour palette.
constexpr int kRed = 1, kCyan = 6;
constexpr const char* kPrompt = "  Type customer's name: ? ";

class NameInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    session = std::make_unique<TmuxSession>(QUOBEX_BINARY, testing::utf8Terminal());
    ASSERT_TRUE(session->waitForText(7, "Type customer's name:"));
  }

  // The row from the given column (1-based) on; the rows read back here
  // hold plain characters only.
  std::string rowFrom(int row, int column) {
    const std::string text = session->row(row);
    return text.size() >= static_cast<std::size_t>(column) ? text.substr(column - 1)
                                                           : std::string();
  }

  // The cell at a 1-based row and column; a cell the terminal does not
  // report counts as a failure.
  static void expectColours(const std::vector<std::vector<TerminalCell>>& cells, int row,
                            int column, int foreground, int background, const std::string& where) {
    if (row > static_cast<int>(cells.size()) || column > static_cast<int>(cells[row - 1].size())) {
      ADD_FAILURE() << where << ": no cell at " << row << "," << column;
      return;
    }
    const TerminalCell& cell = cells[row - 1][column - 1];
    EXPECT_EQ(cell.foreground, foreground) << where;
    EXPECT_EQ(cell.background, background) << where;
  }

  std::unique_ptr<TmuxSession> session;
};

TEST_F(NameInTerminal, BoxAndPromptAwaitTheName) {
  // The terminal may keep the blank after the question mark as an erased cell.
  EXPECT_EQ(rowFrom(7, 20).substr(0, 25), "  Type customer's name: ?");
  EXPECT_EQ(session->cursorRow(), 7);
  EXPECT_EQ(session->cursorColumn(), 46);
  auto cells = session->screenCells();
  // Rows of blanks only come back empty from the terminal, so the colours
  // are read on the input row: the box's first column, the prompt, the name.
  expectColours(cells, 7, 19, kCyan, kRed, "box");
  expectColours(cells, 7, 22, kCyan, kRed, "prompt");
  session->typeText("Northern Freight Company");
  ASSERT_TRUE(session->waitForText(7, "Northern Freight Company"));
  cells = session->screenCells();
  expectColours(cells, 7, 46, kCyan, kRed, "name");
  expectColours(cells, 7, 69, kCyan, kRed, "name past the box");
}

TEST_F(NameInTerminal, CommaIsRefusedAndTheQuotedNameAccepted) {
  session->typeText("Smith, John");
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(9, "Redo from start"));
  EXPECT_EQ(session->row(9).rfind("Redo from start", 0), 0u);
  EXPECT_TRUE(session->waitForText(10, kPrompt));
  EXPECT_EQ(session->row(10).rfind(kPrompt, 0), 0u);
  EXPECT_EQ(session->cursorRow(), 10);
  EXPECT_EQ(session->cursorColumn(), 27);

  session->typeText("\"Smith, John\"");
  session->sendKeys("Enter");
  ASSERT_TRUE(session->waitForText(5, "UP ............... Move to next field"));
  EXPECT_EQ(session->cursorRow(), 12);
  EXPECT_EQ(session->cursorColumn(), 52);
  session->sendKeys("Escape");
  EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(NameInTerminal, EditingKeysOfTheTerminal) {
  // LEFT twice, BACKSPACE, HOME, DELETE, END, then "Z": "Acme Ltd" becomes "cme tdZ".
  session->typeText("Acme Ltd");
  session->sendKeys("Left Left BSpace Home DC End");
  session->typeText("Z");
  ASSERT_TRUE(session->waitForText(7, "? cme tdZ"));
  EXPECT_EQ(session->cursorColumn(), 53);
  session->sendKeys("Enter");
  EXPECT_TRUE(session->waitForText(5, "UP ............... Move to next field"));
}

TEST_F(NameInTerminal, CtrlCEndsWithBreakAfterTheTypedText) {
  session->typeText("Ann Lee");
  session->sendKeys("Home");
  session->sendKeys("C-c");
  ASSERT_TRUE(session->waitForText(8, "Hit any key to return to system"));
  EXPECT_EQ(rowFrom(7, 20).substr(0, 40), std::string(kPrompt) + "Ann Lee*Break*");
  EXPECT_EQ(session->row(8).rfind("Hit any key to return to system", 0), 0u);
  const int status = testing::offerKeyUntilEnd(
      [&] { session->typeText("x"); },
      [&](std::chrono::milliseconds wait) { return session->waitForExit(wait); });
  EXPECT_EQ(status, 130);
  EXPECT_FALSE(session->sttyBefore().empty());
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

}  // namespace
}  // namespace quobex
