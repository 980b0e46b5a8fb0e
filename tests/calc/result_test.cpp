/*
 * Plays the calculate step through the running program: Enter on the form puts the question on row
 * 22, a yes replaces it with the result on rows 22 and 23, and one more key brings the form back.
 * Keys are queued first and handleQueuedKeys then works them off, so the screen, cursor and
 * recorded reports are checked at the point where the keys run out. The rule for what counts as
 * yes is also tested directly.
 */
#include "calc/result.h"

#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace quobex {
namespace {

using testing::ProgramFixture;

class ResultTest : public ProgramFixture {
 protected:
  // Starts the program past the name dialog, with the cursor on `field`.
  void beginOn(int field) {
    answerName("Acme");
    begin();
    arrow(80, field);
    handleQueuedKeys();
  }
};

TEST_F(ResultTest, TypicalCalculationShowsTheTwoLines) {
  beginOn(3);
  // Four steps of 5 take the drive from 80 to 100, so the answer goes from 743.588 to 763.588 KB,
  // shown as 764.
  arrow(77, 4);
  keys.type("\r");
  keys.type("y");
  handleQueuedKeys();
  // The result's own text is 43 characters and ends at column 62. The three blanks after it,
  // columns 63 to 65, are where the longer question stood.
  EXPECT_EQ(text(22, 20, 65), "     RAM required =  0.764 MegaBytes       " + std::string(3, ' '));
  EXPECT_EQ(text(23, 20, 65), "           (or   764 kilobytes)               ");
  EXPECT_EQ(screen.image().at(22, 20).attribute, 0x6F);
  EXPECT_EQ(screen.image().at(22, 63).attribute, 0xEF);  // the wiped question, still blinking
  EXPECT_EQ(screen.image().at(23, 20).attribute, 0x6F);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ResultTest, AnyKeyBringsTheFormBackOnTheSameField) {
  beginOn(3);
  keys.type("\r");
  keys.type("Y");
  keys.type("\x1B");  // consumed by the result, does not end the program
  handleQueuedKeys();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{15, 52}));
  EXPECT_EQ(text(22, 20, 65), std::string(46, ' '));
  EXPECT_EQ(screen.image().at(22, 20).attribute, 0x70);
  EXPECT_EQ(text(5, 19, 57), " UP ............... Move to next field ");
}

TEST_F(ResultTest, OnlyYesAnswersCalculate) {
  struct Case {
    std::string answer;
    bool yes;
  };
  // A yes is exactly one character: y, Y or carriage return, but not line feed. The answer
  // starting with a zero byte is given its length, as a plain C string would end there and be
  // empty.
  const Case cases[] = {{"y", true},
                        {"Y", true},
                        {"\r", true},
                        {"n", false},
                        {"N", false},
                        {"\x1B", false},
                        {std::string("\0\x15", 2), false},
                        {"yes", false},
                        {"\n", false}};
  for (const auto& c : cases) EXPECT_EQ(isYes(c.answer), c.yes) << c.answer;
}

TEST_F(ResultTest, NoLeavesTheQuestionUntilTheRedraw) {
  beginOn(0);
  keys.type("\r");
  // No further key is queued: unlike the result, a No goes back to the form without waiting for
  // one.
  keys.type("n");
  handleQueuedKeys();
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{12, 52}));
  EXPECT_EQ(text(22, 20, 65), std::string(46, ' '));
  EXPECT_TRUE(reports.empty());
}

TEST_F(ResultTest, QuestionHasItsColours) {
  beginOn(0);
  keys.type("\r");
  handleQueuedKeys();  // the keys run out at the question
  EXPECT_EQ(text(22, 20, 65), " Ready to Calculate using these Values? (y/n) ");
  EXPECT_EQ(screen.image().at(22, 20).attribute, 0x6F);
  // 0xEF is 0x6F with the blink bit, 0x80, set.
  EXPECT_EQ(screen.image().at(22, 59).attribute, 0xEF);
  EXPECT_FALSE(screen.cursorVisible());
}

TEST_F(ResultTest, ReportIsWrittenForPrinterAndFileOnly) {
  beginOn(7);
  struct Step {
    OutputDestination destination;
    std::size_t reports;
  };
  for (const Step expected :
       {Step{OutputDestination::ScreenAndPrinter, 1}, Step{OutputDestination::ReportFile, 2}}) {
    arrow(77);
    keys.type("\ry ");
    handleQueuedKeys();
    ASSERT_EQ(reports.size(), expected.reports);
    EXPECT_EQ(reports.back().destination, expected.destination);
    EXPECT_EQ(reports.back().customerName, "Acme");
    EXPECT_EQ(reports.back().requirement.kilobytes, 743.5880021119118);
    EXPECT_EQ(reports.back().profile, ServerProfile{});
    // The result is on the display before the report goes to the slower device.
    EXPECT_EQ(reports.back().shownResultRow,
              "     RAM required =  0.744 MegaBytes       " + std::string(3, ' '));
  }
  // The third step comes round to the screen alone, so the count stays at 2.
  arrow(77);
  keys.type("\ry ");
  handleQueuedKeys();
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace quobex
