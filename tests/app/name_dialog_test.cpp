// The customer-name box on the first pass: its colours, the name kept, and
// no second asking.
#include "app/name_dialog.h"

#include <gtest/gtest.h>

#include "app/form.h"
#include "support/program_fixture.h"

namespace quobex {
namespace {

using testing::ProgramFixture;
using testing::rowText;
using testing::ScriptedKeys;

class NameDialog : public ::testing::Test {
 protected:
  // The order matters: screen is built on display, and reader on keys and screen, and C++
  // constructs members in the order they are declared.
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  std::string name;

  void SetUp() override {
    screen.setColours(0, 7);
    screen.clearScreen();
    screen.placeCursor(12, 20, 1, 1, 12);
  }
  void ask(const std::string& typed) {
    keys.type(typed + "\r");
    askCustomerName(screen, reader, 20, name);
  }
  std::uint8_t attributeAt(int row, int column) const {
    return screen.image().at(row, column).attribute;
  }
  std::string text(int row, int first, int last) const {
    return rowText(screen.image(), row, first, last);
  }
};

TEST_F(NameDialog, BoxOfBlueBarsAndRedRowsWithThePrompt) {
  ask("  Acme Ltd  ");
  EXPECT_EQ(name, "Acme Ltd");
  for (int row = 5; row <= 10; ++row) {
    // The high digit is the background and the low one the foreground: 0x1F is white on blue, 0x43
    // cyan on red.
    const std::uint8_t expected = (row == 5 || row == 10) ? 0x1F : 0x43;
    for (int column = 19; column <= 57; ++column) {
      ASSERT_EQ(attributeAt(row, column), expected) << row << "," << column;
    }
    EXPECT_EQ(attributeAt(row, 18), 0x70) << row;
    EXPECT_EQ(attributeAt(row, 58), 0x70) << row;
  }
  EXPECT_EQ(text(5, 19, 57), std::string(39, ' '));
  // The prompt fills columns 19 to 45 and the echo starts at 46, still with the typed blanks that
  // the kept name has lost.
  EXPECT_EQ(text(7, 19, 57), "   Type customer's name: ?   Acme Ltd  ");
  EXPECT_EQ(screen.cursorVisible(), true);
  EXPECT_EQ(screen.startLine(), 1);
  EXPECT_EQ(screen.stopLine(), 12);
}

TEST_F(NameDialog, LongNameRunsPastTheBoxInItsColours) {
  ask("Northern Freight Company");
  // 24 characters from column 46 end at column 69, twelve past the box's last column, and 70 still
  // has the background.
  EXPECT_EQ(text(7, 46, 69), "Northern Freight Company");
  EXPECT_EQ(attributeAt(7, 69), 0x43);
  EXPECT_EQ(attributeAt(7, 70), 0x70);
}

TEST_F(NameDialog, CommaIsRefusedBelowTheBoxAndTheQuotedFormAccepted) {
  // Both answers are queued before the dialog starts: the bare comma uses up the first, and the
  // second goes to the repeated prompt, now at column 1 of row 10.
  keys.type("Smith, John\r");
  ask("\"Smith, John\"");
  EXPECT_EQ(name, "Smith, John");
  EXPECT_EQ(text(9, 1, 15), "Redo from start");
  EXPECT_EQ(text(10, 1, 26), "  Type customer's name: ? ");
  EXPECT_EQ(text(10, 27, 39), "\"Smith, John\"");
  EXPECT_EQ(attributeAt(8, 1), 0x70);  // row 8 is passed over
}

class NameOnTheFirstPass : public ProgramFixture {};

TEST_F(NameOnTheFirstPass, NameIsKeptForTheReportAndNotAskedAgain) {
  answerName("Acme");
  begin();
  state.destination = OutputDestination::ReportFile;
  EXPECT_EQ(state.customerName, "Acme");
  EXPECT_FALSE(state.firstPass);
  EXPECT_EQ(text(7, 19, 57), " LEFT .......... Rotate field value up ");

  keys.type("\ry ");  // calculate, write the report, any key: the screen is drawn again
  keys.type("\ry ");
  keys.special(kKeyDown);
  handleQueuedKeys();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].customerName, "Acme");
  EXPECT_EQ(reports[1].customerName, "Acme");
  EXPECT_EQ(state.currentField, 1);  // DOWN went to the form, not to a dialog
  EXPECT_EQ(text(7, 19, 57), " LEFT .......... Rotate field value up ");
}

TEST_F(NameOnTheFirstPass, EnterAtOnceLeavesTheNameEmpty) {
  answerName();
  begin();
  // An empty name still ends the first pass, so it cannot be taken as a sign that the question is
  // yet to come.
  EXPECT_EQ(state.customerName, "");
  EXPECT_FALSE(state.firstPass);
}

}  // namespace
}  // namespace quobex
