#include "console/output_channel.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>

#include "console/failure.h"
#include "support/channel_fakes.h"

namespace quobex {
namespace {

using testing::FakeFileSystem;
using testing::FakePrinterPort;

int failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    return end.number;
  }
  return 0;
}

class ChannelTest : public ::testing::Test {
 protected:
  FakePrinterPort printers;
  FakeFileSystem files;
  OutputChannels channels{printers, files};

  const std::string& printed() { return printers.printers[1].bytes; }
  const std::string& fileContent() { return files.files["/home/user/QUOBEX.TXT"].content; }

  void write(std::string_view text, ItemEnding ending) {
    channels.selectChannel(1);
    channels.writeItem(text, ending);
    if (ending != ItemEnding::EndLine) channels.endStatement();
  }
};

// The report's profile lines: every value lands on 0-based column 56, on the
// printer and in the file alike.
TEST_F(ChannelTest, ZoneAdvancesPutEveryProfileValueInColumn57) {
  struct Label {
    std::string text;
    int zoneSteps;
  };
  const Label labels[] = {{"Network Users:", 2},           {"Workstations", 2},
                          {"Network Interface Cards", 1},  {"Size of Server Drive(s)", 1},
                          {"Network Operating System", 1}, {"Size of Cache Block", 2},
                          {"Directory Entries", 2}};
  for (const char* name : {"lpt1:", "quobex.txt"}) {
    OutputChannels fresh(printers, files);
    printers.printers[1].bytes.clear();
    fresh.openChannel(name, 1);
    for (const Label& label : labels) {
      fresh.selectChannel(1);
      fresh.writeItem(std::string(20, ' '), ItemEnding::Stay);
      fresh.writeItem(label.text, ItemEnding::NextZone);
      if (label.zoneSteps == 2) fresh.writeItem("", ItemEnding::NextZone);
      fresh.writeItem("", ItemEnding::Stay);
      fresh.endStatement();
      fresh.selectChannel(1);
      fresh.writeItem("V", ItemEnding::EndLine);
    }
    fresh.closeChannel(1);
    const std::string out = std::string(name) == "lpt1:" ? printed() : fileContent();
    std::size_t start = 0;
    for (const Label& label : labels) {
      const std::size_t end = out.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << name;
      const std::string line = out.substr(start, end - start);
      EXPECT_EQ(line, std::string(20, ' ') + label.text +
                          std::string(56 - 20 - label.text.size(), ' ') + "V")
          << name << ": " << label.text;
      start = end + 2;
    }
    EXPECT_EQ(start, out.size()) << name;
  }
}

TEST_F(ChannelTest, ZoneAdvanceFromAZoneStartMovesAWholeZone) {
  channels.openChannel("quobex.txt", 1);
  write("", ItemEnding::NextZone);                    // column 0 -> 14
  write(std::string(28, 'x'), ItemEnding::NextZone);  // 42 -> 56
  write("|", ItemEnding::EndLine);
  channels.closeChannel(1);
  EXPECT_EQ(fileContent(),
            std::string(14, ' ') + std::string(28, 'x') + std::string(14, ' ') + "|\r\n");
}

// From column 60 an advance needs 10 + 14 columns and 20 are left: the
// printer ends the line, the file writes the 10 spaces.
TEST_F(ChannelTest, ZoneAdvanceThatDoesNotFitEndsThePrinterLine) {
  channels.openChannel("lpt1:", 1);
  channels.openChannel("quobex.txt", 2);
  for (int channel : {1, 2}) {
    channels.selectChannel(channel);
    channels.writeItem(std::string(60, 'a'), ItemEnding::NextZone);
    channels.writeItem("b", ItemEnding::EndLine);
  }
  channels.closeChannel(1);
  channels.closeChannel(2);
  EXPECT_EQ(printed(), std::string(60, 'a') + "\r\nb\r\n");
  EXPECT_EQ(fileContent(), std::string(60, 'a') + std::string(10, ' ') + "b\r\n");
}

TEST_F(ChannelTest, EightyPrintableBytesAndALineEndGiveAnExtraEmptyLine) {
  channels.openChannel("lpt1:", 1);
  write(std::string(80, 'x'), ItemEnding::EndLine);
  write("", ItemEnding::EndLine);
  channels.closeChannel(1);
  EXPECT_EQ(printed(), std::string(80, 'x') + "\r\n\r\n\r\n");
  // Unbuffered: one write per byte.
  EXPECT_EQ(printers.printers[1].writeCalls, static_cast<int>(printed().size()));
  EXPECT_EQ(channels.printerState(1).column, 0);
}

TEST_F(ChannelTest, LongCustomerNamesOnThePrinterAndInTheFile) {
  const std::string prefix = "Customer:  ";
  struct Case {
    std::size_t length;
    std::string printerLines;  // with N for the name's characters
  };
  const auto n = [](std::size_t count) { return std::string(count, 'N'); };
  const Case cases[] = {
      {69, prefix + n(69) + "\r\n\r\n"},
      {70, prefix + "\r\n" + n(70) + "\r\n"},
      {80, prefix + "\r\n" + n(80) + "\r\n\r\n"},
      {81, prefix + "\r\n" + n(80) + "\r\n" + n(1) + "\r\n"},
      {255, prefix + "\r\n" + n(80) + "\r\n" + n(80) + "\r\n" + n(80) + "\r\n" + n(15) + "\r\n"},
      {300, prefix + "\r\n" + n(80) + "\r\n" + n(80) + "\r\n" + n(80) + "\r\n" + n(60) + "\r\n"},
  };
  for (const Case& c : cases) {
    FakePrinterPort port;
    FakeFileSystem disk;
    OutputChannels fresh(port, disk);
    fresh.openChannel("LPT1:", 1);
    fresh.openChannel("quobex.txt", 2);
    for (int channel : {1, 2}) {
      fresh.selectChannel(channel);
      fresh.writeItem(prefix, ItemEnding::Stay);
      fresh.writeItem(n(c.length), ItemEnding::EndLine);
    }
    fresh.closeChannel(1);
    fresh.closeChannel(2);
    EXPECT_EQ(port.printers[1].bytes, c.printerLines) << c.length;
    EXPECT_EQ(disk.files["/home/user/QUOBEX.TXT"].content, prefix + n(c.length) + "\r\n")
        << c.length;
  }
}

TEST_F(ChannelTest, PrinterColumnSurvivesCloseAndReopen) {
  channels.openChannel("lpt1:", 1);
  write("abc", ItemEnding::Stay);
  channels.closeChannel(1);
  EXPECT_EQ(channels.printerState(1).column, 3);
  EXPECT_EQ(printed(), "abc");  // closing sends nothing
  channels.openChannel("lpt1:", 1);
  write(std::string(78, 'z'), ItemEnding::EndLine);  // 77 columns left: does not fit
  channels.closeChannel(1);
  EXPECT_EQ(printed(), "abc\r\n" + std::string(78, 'z') + "\r\n");
  EXPECT_EQ(channels.printerState(2).column, 0);  // the other printers are untouched
}

TEST_F(ChannelTest, BackspaceMovesThePrinterColumnBack) {
  channels.openChannel("lpt1:", 1);
  write("ab\b", ItemEnding::Stay);
  EXPECT_EQ(channels.printerState(1).column, 1);
  write("\b\b", ItemEnding::Stay);
  EXPECT_EQ(channels.printerState(1).column, 0);
}

TEST_F(ChannelTest, PictureOutputSkipsTheFitCheck) {
  channels.openChannel("lpt1:", 1);
  write(std::string(76, ' '), ItemEnding::Stay);
  channels.selectChannel(1);
  channels.writePicture({"[   8 ]", false}, NumberEnding::EndLine);
  EXPECT_EQ(printed(), std::string(76, ' ') + "[   " + "\r\n" + "8 ]\r\n");
}

TEST_F(ChannelTest, FaultyPictureWritesItsLiteralsThenFails) {
  channels.openChannel("quobex.txt", 1);
  channels.selectChannel(1);
  EXPECT_EQ(failureOf([&] { channels.writePicture({"ab", true}, NumberEnding::EndLine); }), 5);
  // What was written reaches the file only at a write-out; the channel is
  // still open and still current.
  channels.writeItem("", ItemEnding::EndLine);
  channels.closeChannel(1);
  EXPECT_EQ(fileContent(), "ab\r\n");
}

// The file gets its bytes in blocks of 512 and the rest at close; the old,
// longer content is cut at the first write-out.
TEST_F(ChannelTest, FileIsWrittenInBlocksAndReplacesOlderContent) {
  files.files["/home/user/QUOBEX.TXT"].content = std::string(2000, 'o');
  channels.openChannel("quobex.txt", 1);
  write(std::string(512, 'a'), ItemEnding::Stay);
  EXPECT_TRUE(files.files["/home/user/QUOBEX.TXT"].blocks.empty());
  write("b", ItemEnding::EndLine);
  EXPECT_EQ(files.files["/home/user/QUOBEX.TXT"].blocks, std::vector<std::size_t>{512});
  channels.closeChannel(1);
  const testing::FileRecord& record = files.files["/home/user/QUOBEX.TXT"];
  EXPECT_EQ(record.blocks, (std::vector<std::size_t>{512, 3}));
  EXPECT_EQ(record.cuts, 1);
  EXPECT_EQ(record.content, std::string(512, 'a') + "b\r\n");
}

TEST_F(ChannelTest, ClosingEmptyFileStillCutsIt) {
  files.files["/home/user/QUOBEX.TXT"].content = "old";
  channels.openChannel("quobex.txt", 1);
  channels.closeChannel(1);
  EXPECT_EQ(fileContent(), "");
}

TEST_F(ChannelTest, ClosingAChannelNotOpenDoesNothing) {
  channels.closeChannel(1);
  channels.closeChannel(0);
  channels.closeChannel(300);
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_TRUE(files.opened.empty());
}

TEST_F(ChannelTest, NameAndNumberChecks) {
  struct Case {
    std::string name;
    int channel;
    int failure;
  };
  const Case cases[] = {
      {"quobex.txt", 0, 52},
      {"quobex.txt", 256, 52},
      {"", 1, 64},
      {"a+b.txt", 1, 64},
      {"a,b", 1, 64},
      {"a;b", 1, 64},
      {"a<b", 1, 64},
      {"a=b", 1, 64},
      {"a>b", 1, 64},
      {"a[b", 1, 64},
      {"a]b", 1, 64},
      {"a|b", 1, 64},
      {"a\"b", 1, 64},
      {"a:b", 1, 64},
      {"QUO*.TXT", 1, 64},
      {"QUOBEX?.TXT", 1, 64},
      {"a.b.c", 1, 64},
      {"a\tb", 1, 64},
      {"lpt1:x", 1, 64},
      {"pipe:", 1, 68},
      {"KYBD:", 1, 68},
      {"com1:", 1, 68},
      {"../x/quobex.txt", 1, 0},
      {"lpt2: ", 1, 0},
      {"lpt", 1, 0},
      {"/tmp/report.txt", 1, 0},
  };
  for (const Case& c : cases) {
    OutputChannels fresh(printers, files);
    EXPECT_EQ(failureOf([&] { fresh.openChannel(c.name, c.channel); }), c.failure) << c.name;
    EXPECT_EQ(fresh.isOpen(c.channel), c.failure == 0) << c.name;
  }
  EXPECT_EQ(files.opened, (std::vector<std::string>{"/home/user/../x/QUOBEX.TXT", "/home/user/LPT",
                                                    "/tmp/REPORT.TXT"}));
}

// How long a path may be is the file system's to say: a deep directory's
// path is handed over whole, and a name the system finds too long is a bad
// file name.
TEST_F(ChannelTest, LongPathsAreTheFileSystemsToJudge) {
  files.cwd = "/" + std::string(4000, 'd');
  EXPECT_EQ(failureOf([&] { channels.openChannel("quobex.txt", 1); }), 0);
  EXPECT_EQ(files.opened, std::vector<std::string>{files.cwd + "/QUOBEX.TXT"});
  files.openStatus = DeviceCondition::NameTooLong;
  EXPECT_EQ(failureOf([&] { channels.openChannel("other.txt", 2); }), 64);
}

TEST_F(ChannelTest, AChannelOrAFileOpenTwiceIsRefused) {
  channels.openChannel("quobex.txt", 1);
  EXPECT_EQ(failureOf([&] { channels.openChannel("lpt1:", 1); }), 55);
  EXPECT_EQ(failureOf([&] { channels.openChannel("QUOBEX.TXT", 2); }), 55);
  EXPECT_EQ(failureOf([&] { channels.selectChannel(2); }), 52);
  EXPECT_EQ(failureOf([&] { channels.selectChannel(0); }), 52);
}

// A current directory that cannot be read is a device unavailable; one
// whose path is longer than the system takes leaves the file no name.
TEST_F(ChannelTest, UnreadableCurrentDirectoryIsDeviceUnavailable) {
  const std::pair<DeviceCondition, int> cases[] = {
      {DeviceCondition::PathNotFound, 68},
      {DeviceCondition::AccessDenied, 68},
      {DeviceCondition::NameTooLong, 64},
  };
  for (const auto& [condition, failure] : cases) {
    files.cwdStatus = condition;
    EXPECT_EQ(failureOf([&] { channels.openChannel("quobex.txt", 1); }), failure)
        << static_cast<int>(condition);
    EXPECT_FALSE(channels.isOpen(1));
  }
  EXPECT_TRUE(files.opened.empty());
}

// What each device condition becomes when opening a printer or a file.
// Which error numbers of the system give which condition is the machine
// layer's own table (tests/system/errno_condition_test.cpp).
TEST_F(ChannelTest, DeviceReportsBecomeTheirFailures) {
  using C = DeviceCondition;
  struct Case {
    const char* name;
    DeviceCondition condition;
    int failure;
  };
  const Case openCases[] = {
      {"lpt1:", C::NoPrinter, 68},
      {"lpt1:", C::PrinterStopped, 24},
      {"lpt1:", C::OutOfPaper, 27},
      {"lpt1:", C::WriteFault, 25},
      {"lpt1:", C::AccessDenied, 68},
      // A printer that cannot be opened is unavailable, whatever the reason.
      {"lpt1:", C::NoFreeHandle, 68},
      {"lpt1:", C::OutOfMemory, 68},
      {"lpt1:", C::DiskFull, 68},
      {"lpt1:", C::PathNotFound, 68},
      {"lpt1:", C::NameTooLong, 68},
      {"lpt1:", C::OtherSystemError, 68},
      {"lpt1:", C::InvalidUnit, 68},
      {"lpt1:", C::Locked, 70},
      {"lpt1:", C::NoMedium, 24},
      {"lpt1:", C::UnknownMedium, 57},
      {"lpt1:", C::MediumFault, 57},
      {"quobex.txt", C::PathNotFound, 76},
      {"quobex.txt", C::AccessDenied, 75},
      {"quobex.txt", C::NoFreeHandle, 67},
      {"quobex.txt", C::DiskFull, 67},
      {"quobex.txt", C::WriteProtected, 70},
      {"quobex.txt", C::Locked, 70},
      {"quobex.txt", C::MediumFault, 57},
      {"quobex.txt", C::NoMedium, 71},
      {"quobex.txt", C::UnknownMedium, 72},
      {"quobex.txt", C::InvalidUnit, 68},
      {"quobex.txt", C::NameTooLong, 64},
      {"quobex.txt", C::OutOfMemory, 7},
      {"quobex.txt", C::OtherSystemError, 67},
  };
  for (const Case& c : openCases) {
    FakePrinterPort port;
    FakeFileSystem disk;
    port.printers[1].openStatus = c.condition;
    disk.openStatus = c.condition;
    OutputChannels fresh(port, disk);
    EXPECT_EQ(failureOf([&] { fresh.openChannel(c.name, 1); }), c.failure)
        << c.name << " " << static_cast<int>(c.condition);
    EXPECT_FALSE(fresh.isOpen(1));
  }
}

// Closing a file: a failing close without a device error is a sharing
// violation or an access error, never a failure of opening.
TEST_F(ChannelTest, FileCloseReportsBecomeTheirFailures) {
  using C = DeviceCondition;
  const std::pair<DeviceCondition, int> cases[] = {
      {C::PathNotFound, 75}, {C::NameTooLong, 75},      {C::NoFreeHandle, 75},
      {C::OutOfMemory, 75},  {C::OtherSystemError, 75}, {C::AccessDenied, 75},
      {C::Locked, 70},       {C::WriteProtected, 70},   {C::MediumFault, 57},
      {C::NoMedium, 71},     {C::UnknownMedium, 72},    {C::DiskFull, 61},
      {C::InvalidUnit, 68},  {C::OldContentLost, 77},
  };
  for (const auto& [condition, failure] : cases) {
    files.commitStatus = condition;
    channels.openChannel("quobex.txt", 1);
    EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), failure) << static_cast<int>(condition);
    EXPECT_FALSE(channels.isOpen(1));
  }
}

TEST_F(ChannelTest, PrinterFaultsWhileWritingAndClosing) {
  printers.printers[1].failAtByte = 2;
  printers.printers[1].writeFailure = DeviceCondition::WriteFault;
  channels.openChannel("lpt1:", 1);
  channels.selectChannel(1);
  EXPECT_EQ(failureOf([&] { channels.writeItem("abcd", ItemEnding::EndLine); }), 25);
  EXPECT_EQ(printed(), "ab");
  EXPECT_TRUE(channels.isOpen(1));  // stays open until all channels are closed
  channels.closeAllChannels();
  EXPECT_EQ(printers.printers[1].closes, 1);

  printers.printers[1].closeStatus = DeviceCondition::OutOfPaper;
  printers.printers[1].failAtByte = -1;
  channels.openChannel("lpt1:", 1);
  EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), 27);
  EXPECT_FALSE(channels.isOpen(1));

  printers.printers[1].closeStatus = {};
  printers.printers[1].failAtByte = printers.printers[1].writeCalls;
  printers.printers[1].writeFailure = DeviceCondition::MediumFault;
  channels.openChannel("lpt1:", 1);
  channels.selectChannel(1);
  EXPECT_EQ(failureOf([&] { channels.writeItem("x", ItemEnding::Stay); }), 57);
  channels.closeAllChannels();

  // A write call that fails without a device error.
  printers.printers[1].failAtByte = printers.printers[1].writeCalls;
  printers.printers[1].writeFailure = DeviceCondition::NoFreeHandle;
  channels.openChannel("lpt1:", 1);
  channels.selectChannel(1);
  EXPECT_EQ(failureOf([&] { channels.writeItem("x", ItemEnding::Stay); }), 68);
}

// A printer whose close ends the program (a stop while it waits for its
// spooler): at the program's end, closing all channels goes on quietly.
TEST(ChannelEnd, PrinterCloseThatEndsTheProgramIsQuietAtTheEnd) {
  struct EndingHandle : PrinterHandle {
    DeviceStatus writeByte(std::uint8_t) override { return {}; }
    DeviceStatus close() override { stopOnSignal(SIGTERM); }
  };
  struct EndingPort : PrinterPort {
    PrinterOpening open(int) override { return {std::make_unique<EndingHandle>(), {}}; }
  };
  EndingPort printers;
  FakeFileSystem files;
  OutputChannels channels(printers, files);
  channels.openChannel("lpt1:", 1);
  channels.closeAllChannels();
  EXPECT_FALSE(channels.isOpen(1));
}

// A full disk at the first write-out: the file is given up at once, keeping
// its previous content, and the channel is released before the failure.
TEST_F(ChannelTest, DiskFullAtAWriteOutLeavesThePreviousFile) {
  files.files["/home/user/QUOBEX.TXT"].content = "previous report";
  files.capacity = 100;
  channels.openChannel("quobex.txt", 1);
  write(std::string(512, 'a'), ItemEnding::Stay);
  EXPECT_EQ(failureOf([&] { write("b", ItemEnding::Stay); }), 61);
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_EQ(fileContent(), "previous report");
}

// Any other failed write-out leaves the channel open with its buffer empty:
// closing it later writes nothing.
TEST_F(ChannelTest, OtherFailedWriteOutKeepsTheChannelOpen) {
  files.files["/home/user/QUOBEX.TXT"].content = "previous report";
  files.writeStatus = DeviceCondition::AccessDenied;
  channels.openChannel("quobex.txt", 1);
  write(std::string(512, 'a'), ItemEnding::Stay);
  EXPECT_EQ(failureOf([&] { write("b", ItemEnding::Stay); }), 75);
  EXPECT_TRUE(channels.isOpen(1));
  channels.closeChannel(1);
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_EQ(files.files["/home/user/QUOBEX.TXT"].blocks.size(), 1u);
  EXPECT_EQ(fileContent(), "previous report");
}

// Closing a channel ends the statement in progress, whichever channel it was
// on.
TEST_F(ChannelTest, ClosingAChannelLeavesNoChannelCurrent) {
  channels.openChannel("quobex.txt", 1);
  channels.openChannel("other.txt", 2);
  channels.selectChannel(1);
  channels.closeChannel(2);
  EXPECT_EQ(failureOf([&] { channels.writeItem("x", ItemEnding::EndLine); }), 52);
}

// The current directory is read only for a name relative to it.
TEST_F(ChannelTest, AnAbsoluteNameNeedsNoCurrentDirectory) {
  files.cwdStatus = DeviceCondition::PathNotFound;
  EXPECT_EQ(failureOf([&] { channels.openChannel("/tmp/report.txt", 1); }), 0);
  EXPECT_EQ(files.opened, std::vector<std::string>{"/tmp/REPORT.TXT"});
}

TEST_F(ChannelTest, FailuresAtCloseReleaseTheChannel) {
  files.files["/home/user/QUOBEX.TXT"].content = "previous report";
  files.capacity = 2;
  channels.openChannel("quobex.txt", 1);
  write("abc", ItemEnding::Stay);
  EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), 61);
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_EQ(fileContent(), "previous report");

  files.capacity = 1000;
  files.commitStatus = DeviceCondition::MediumFault;
  channels.openChannel("quobex.txt", 1);
  EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), 57);
  files.commitStatus = DeviceCondition::AccessDenied;
  channels.openChannel("quobex.txt", 1);
  EXPECT_EQ(failureOf([&] { channels.closeChannel(1); }), 75);
  EXPECT_EQ(fileContent(), "previous report");
}

// At the end of the program a report cut short leaves the previous file.
TEST_F(ChannelTest, ClosingAllChannelsGivesUpUnfinishedFiles) {
  files.files["/home/user/QUOBEX.TXT"].content = "previous report";
  channels.openChannel("quobex.txt", 1);
  channels.openChannel("lpt3:", 2);
  channels.selectChannel(1);
  channels.writeItem(std::string(600, 'a'), ItemEnding::Stay);
  channels.closeAllChannels();
  EXPECT_FALSE(channels.isOpen(1));
  EXPECT_FALSE(channels.isOpen(2));
  EXPECT_EQ(printers.printers[3].closes, 1);
  EXPECT_EQ(fileContent(), "previous report");
  EXPECT_EQ(failureOf([&] { channels.selectChannel(1); }), 52);
}

// A printer whose close throws, as any code may (out of memory, say).
class ThrowingPrinterPort : public PrinterPort {
 public:
  PrinterOpening open(int) override { return {std::make_unique<Handle>(), {}}; }

 private:
  struct Handle : PrinterHandle {
    DeviceStatus writeByte(std::uint8_t) override { return {}; }
    DeviceStatus close() override { throw std::bad_alloc(); }
  };
};

// Closing every channel at the end of the program lets nothing out: a
// printer's close that throws leaves the other channels to be closed, and
// the program to end as it was ending.
TEST_F(ChannelTest, ClosingAllChannelsSurvivesAPrinterCloseThatThrows) {
  ThrowingPrinterPort throwing;
  files.files["/home/user/QUOBEX.TXT"].content = "previous report";
  {
    OutputChannels ending(throwing, files);
    ending.openChannel("lpt1:", 1);
    ending.openChannel("quobex.txt", 2);
    ending.selectChannel(2);
    ending.writeItem(std::string(600, 'a'), ItemEnding::Stay);
    ending.closeAllChannels();
    EXPECT_FALSE(ending.isOpen(1));
    EXPECT_FALSE(ending.isOpen(2));
    ending.openChannel("lpt2:", 3);
  }  // and once more as the table goes, a channel still open
  EXPECT_EQ(fileContent(), "previous report");
}

}  // namespace
}  // namespace quobex
