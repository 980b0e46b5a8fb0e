#include "calc/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/channel_fakes.h"

namespace quobex {
namespace {

const ServerProfile kHighs{999, 250, 6, 1200, 2048, 4096, 25344};

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// The 33 lines as the report's layout gives them, without their line ends.
std::vector<std::string> expectedLines(const std::string& customer, const std::string& megabytes,
                                       const std::string& kilobytes,
                                       const std::vector<std::string>& values) {
  std::vector<std::string> lines(33);
  lines[3] = spaces(33) + "QUOBEX";
  lines[5] = spaces(33) + "by KZT";
  lines[8] = "Customer:  " + customer;
  lines[12] = "RAM required for the server in this system is  " + megabytes + " Megabytes";
  lines[13] = spaces(43) + "or  " + kilobytes + "  Kilobytes";
  lines[19] = spaces(29) + "System Profile:";
  const char* labels[] = {"Network Users:",           "Workstations",
                          "Network Interface Cards",  "Size of Server Drive(s)",
                          "Network Operating System", "Size of Cache Block",
                          "Directory Entries"};
  for (int i = 0; i < 7; ++i) {
    const std::string label = labels[i];
    lines[22 + i] = spaces(20) + label + spaces(56 - 20 - label.size()) + values[i];
  }
  lines[31] = "Additional RAM is used for Cache Buffers (!)";
  lines[32] = "\f";
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const std::vector<std::string> kStartValues{"[   8 ]",    "[   8 ]",  "[ 1 ]",    "[   80 ] Mb",
                                            "[  384 ] K", "[ 4096 ]", "[  4992 ]"};
const std::vector<std::string> kHighValues{"[ 999 ]",    "[ 250 ]",  "[ 6 ]",    "[ 1200 ] Mb",
                                           "[ 2048 ] K", "[ 4096 ]", "[ 25344 ]"};

class ReportTest : public ::testing::Test {
 protected:
  test::FakePrinterPort printers;
  test::FakeFileSystem files;
  OutputChannels channels{printers, files};

  const std::string& printed() { return printers.printers[1].bytes; }
  const test::FileRecord& file() { return files.files["/home/user/QUOBEX.TXT"]; }

  void report(int destination, const std::string& customer, const ServerProfile& profile) {
    writeReport(channels, destination, customer, computeRamRequirement(profile), profile);
  }
};

TEST_F(ReportTest, StartValuesOnThePrinterAndInTheFile) {
  const std::string expected = joined(expectedLines("Acme", " 0.744", "  744", kStartValues));
  report(2, "Acme", ServerProfile{});
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(channels.printerState(1).column, 0);
  EXPECT_FALSE(channels.isOpen(1));
  report(3, "Acme", ServerProfile{});
  EXPECT_EQ(file().content, expected);
  // Over 512 bytes: one full block, the rest at close.
  ASSERT_EQ(file().blocks.size(), 2u);
  EXPECT_EQ(file().blocks[0], 512u);
  EXPECT_EQ(file().content.substr(file().content.size() - 3), "\f\r\n");
  EXPECT_FALSE(channels.isOpen(1));
}

TEST_F(ReportTest, AllFieldsAtTheirHighs) {
  report(3, "", kHighs);
  EXPECT_EQ(file().content, joined(expectedLines("", " 8.823", " 8823", kHighValues)));
}

// In the file the name follows on line 9 whatever its length; on the
// printer a name too long for the rest of the line starts a line of its
// own and is broken every 80 characters.
TEST_F(ReportTest, LongCustomerName) {
  const std::string name(100, 'n');
  report(2, name, ServerProfile{});
  report(3, name, ServerProfile{});
  std::vector<std::string> lines = expectedLines(name, " 0.744", "  744", kStartValues);
  EXPECT_EQ(file().content, joined(lines));
  lines[8] = "Customer:  \r\n" + name.substr(0, 80) + "\r\n" + name.substr(80);
  EXPECT_EQ(printed(), joined(lines));
}

TEST_F(ReportTest, SecondReportReplacesTheFirst) {
  files.files["/home/user/QUOBEX.TXT"].content = std::string(5000, 'o');
  report(3, "First", kHighs);
  report(3, "Second", ServerProfile{});
  EXPECT_EQ(file().content, joined(expectedLines("Second", " 0.744", "  744", kStartValues)));
}

TEST_F(ReportTest, ScreenOnlyWritesNothing) {
  report(1, "Acme", ServerProfile{});
  EXPECT_TRUE(files.opened.empty());
  EXPECT_EQ(printers.printers[1].opens, 0);
}

}  // namespace
}  // namespace quobex
