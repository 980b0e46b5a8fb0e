/*
 * Writes whole reports through OutputChannels onto a fake printer and a fake file system and
 * compares the bytes with texts built by the shared helpers. A test picks the destination,
 * customer and profile; the fixture works out the requirement from that same profile and calls
 * writeReport. Printer and file differ in how a long name is broken, and with the screen alone
 * neither is opened.
 */
#include "calc/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/channel_fakes.h"
#include "support/expected_report.h"

namespace quobex {
namespace {

using testing::expectedHighReport;
using testing::expectedReportLines;
using testing::expectedStartReport;
using testing::joinedLines;
using testing::kAllHighs;

class ReportTest : public ::testing::Test {
 protected:
  // channels is built on the two fakes, so they have to be declared before it.
  testing::FakePrinterPort printers;
  testing::FakeFileSystem files;
  OutputChannels channels{printers, files};

  const std::string& printed() { return printers.printers[1].bytes; }
  const testing::FileRecord& file() { return files.files["/home/user/QUOBEX.TXT"]; }

  void report(OutputDestination destination, const std::string& customer,
              const ServerProfile& profile) {
    writeReport(channels, destination, customer, computeRamRequirement(profile), profile);
  }
};

TEST_F(ReportTest, StartValuesOnThePrinterAndInTheFile) {
  const std::string expected = expectedStartReport("Acme");
  report(OutputDestination::ScreenAndPrinter, "Acme", ServerProfile{});
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(channels.printerState(1).column, 0);
  EXPECT_FALSE(channels.isOpen(1));
  report(OutputDestination::ReportFile, "Acme", ServerProfile{});
  EXPECT_EQ(file().content, expected);
  // Over 512 bytes: one full block, the rest at close.
  ASSERT_EQ(file().blocks.size(), 2u);
  EXPECT_EQ(file().blocks[0], 512u);
  EXPECT_EQ(file().content.substr(file().content.size() - 3), "\f\r\n");
  EXPECT_FALSE(channels.isOpen(1));
}

TEST_F(ReportTest, AllFieldsAtTheirHighs) {
  report(OutputDestination::ReportFile, "", kAllHighs);
  EXPECT_EQ(file().content, expectedHighReport(""));
}

// In the file the name follows on line 9 whatever its length; on the
// printer a name too long for the rest of the line starts a line of its
// own and is broken every 80 characters.
TEST_F(ReportTest, LongCustomerName) {
  const std::string name(100, 'n');
  report(OutputDestination::ScreenAndPrinter, name, ServerProfile{});
  report(OutputDestination::ReportFile, name, ServerProfile{});
  std::vector<std::string> lines =
      expectedReportLines(name, " 0.744", "  744", testing::kStartValueTexts);
  EXPECT_EQ(file().content, joinedLines(lines));
  lines[8] = "Customer:  \r\n" + name.substr(0, 80) + "\r\n" + name.substr(80);
  EXPECT_EQ(printed(), joinedLines(lines));
}

TEST_F(ReportTest, SecondReportReplacesTheFirst) {
  // Old text of 5000 bytes and then the report of the highs come first. The start-value report
  // fills less than two blocks of 512, so bytes left over from the old text would show as a tail.
  files.files["/home/user/QUOBEX.TXT"].content = std::string(5000, 'o');
  report(OutputDestination::ReportFile, "First", kAllHighs);
  report(OutputDestination::ReportFile, "Second", ServerProfile{});
  EXPECT_EQ(file().content, expectedStartReport("Second"));
}

TEST_F(ReportTest, ScreenOnlyWritesNothing) {
  report(OutputDestination::ScreenOnly, "Acme", ServerProfile{});
  // Openings are checked and not just contents, since a device opened and closed without output
  // would look empty too.
  EXPECT_TRUE(files.opened.empty());
  EXPECT_EQ(printers.printers[1].opens, 0);
}

}  // namespace
}  // namespace quobex
