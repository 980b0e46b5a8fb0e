// The customer's name typed in a real terminal: the box, the refused line
// and its prompt below the box, the quoted form, and the break.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/tmux_session.h"

namespace quobex {
namespace {

using testing::TerminalCell;
using testing::TmuxOptions;
using testing::TmuxSession;

// Terminal colour numbers of the PC colours in the 16-colour palette.
constexpr int kRed = 1, kBlue = 4, kCyan = 6, kBrightWhite = 15;
constexpr const char* kPrompt = "  Type customer's name: ? ";

class NameInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxOptions options;
    options.environment = {"COLORTERM=", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    session = std::make_unique<TmuxSession>(QUOBEX_BINARY, options);
    ASSERT_TRUE(session->waitForText(7, "Type customer's name:"));
  }

  // The row from the given column (1-based) on; the rows read back here
  // hold plain characters only.
  std::string rowFrom(int row, int column) {
    const std::string text = session->row(row);
    return text.size() >= static_cast<std::size_t>(column) ? text.substr(column - 1)
                                                           : std::string();
  }

  static void expectColours(const TerminalCell& cell, int foreground, int background,
                            const std::string& where) {
    EXPECT_EQ(cell.foreground, foreground) << where;
    EXPECT_EQ(cell.background, background) << where;
  }

  std::unique_ptr<TmuxSession> session;
};

TEST_F(NameInTerminal, BoxAndPromptAwaitTheName) {
  EXPECT_EQ(rowFrom(7, 20).substr(0, 26), kPrompt);
  EXPECT_EQ(session->cursorRow(), 7);
  EXPECT_EQ(session->cursorColumn(), 46);
  const auto cells = session->screenCells();
  ASSERT_GE(cells.size(), 10u);
  expectColours(cells[4][18], kBrightWhite, kBlue, "top bar");
  expectColours(cells[6][21], kCyan, kRed, "prompt");
  expectColours(cells[7][56], kCyan, kRed, "red rows");
  expectColours(cells[9][30], kBrightWhite, kBlue, "bottom bar");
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
  session->typeText("x");
  EXPECT_EQ(session->waitForExit(), 130);
  EXPECT_FALSE(session->sttyBefore().empty());
  EXPECT_EQ(session->sttyAfter(), session->sttyBefore());
}

}  // namespace
}  // namespace quobex
