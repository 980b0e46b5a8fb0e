// The command line's work on fake devices and streams: what reaches each
// stream, and the status of each failure.
#include "app/command_runner.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/channel_fakes.h"
#include "support/expected_report.h"

namespace quobex {
namespace {

using testing::FakeFileSystem;
using testing::FakePrinterPort;

struct Streams {
  std::string output;
  std::string errors;
  int outputError = 0;  // what writing to standard output gives
  CommandStreams streams() {
    return {[this](std::string_view text) {
              if (outputError == 0) output += text;
              return outputError;
            },
            [this](std::string_view text) {
              errors += text;
              return 0;
            }};
  }
};

class CommandRunnerTest : public ::testing::Test {
 protected:
  CommandLine answerWithReport() {
    CommandLine command;
    command.action = CommandAction::Answer;
    command.reportFile = "acme.txt";
    return command;
  }

  FakePrinterPort printers;
  FakeFileSystem files;
  Streams streams;
};

TEST_F(CommandRunnerTest, AnswerThenReportThroughTheChannel) {
  CommandLine command = answerWithReport();
  command.print = true;
  EXPECT_EQ(runAnswer(command, "Acme", {printers, files}, streams.streams()), 0);
  EXPECT_EQ(streams.output, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n");
  EXPECT_EQ(streams.errors, "");
  ASSERT_EQ(files.files.size(), 1u);
  EXPECT_EQ(files.files.begin()->second.content, testing::expectedStartReport("Acme"));
  EXPECT_EQ(printers.printers[1].bytes, testing::expectedStartReport("Acme"));
}

TEST_F(CommandRunnerTest, FailuresEndWithTheirNumberAndTheirLine) {
  struct Case {
    const char* what;
    DeviceStatus fileOpen;
    DeviceStatus fileWrite;
    DeviceStatus printerOpen;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"disk full", {}, DeviceCondition::DiskFull, {}, 61, "Disk full"},
      {"access denied", DeviceCondition::AccessDenied, {}, {}, 75, "Path/File access error"},
      {"no printer", {}, {}, DeviceCondition::NoPrinter, 68, "Device unavailable"},
      {"out of paper", {}, {}, DeviceCondition::OutOfPaper, 27, "Out of paper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrinterPort printers;
    FakeFileSystem files;
    Streams streams;
    files.openStatus = c.fileOpen;
    files.writeStatus = c.fileWrite;
    printers.printers[1].openStatus = c.printerOpen;
    CommandLine command = answerWithReport();
    command.print = true;
    EXPECT_EQ(runAnswer(command, "", {printers, files}, streams.streams()), c.status);
    EXPECT_EQ(streams.errors.rfind(std::string("quobex: ") + c.text + " in module QUOBEX3 ", 0), 0u)
        << streams.errors;
    EXPECT_EQ(std::count(streams.errors.begin(), streams.errors.end(), '\n'), 1);
  }
}

// The report on standard output takes the answer's place.
TEST_F(CommandRunnerTest, StandardOutputThatCannotBeWrittenIsStatusOne) {
  streams.outputError = ENOSPC;
  EXPECT_EQ(runAnswer(CommandLine{}, "", {printers, files}, streams.streams()), kTroubleStatus);
  EXPECT_EQ(streams.errors, "quobex: standard output: No space left on device\n");
  EXPECT_TRUE(files.files.empty());
}

TEST_F(CommandRunnerTest, HelpThatCannotBeWrittenIsStatusOneWithAMessage) {
  EXPECT_EQ(runText("Usage: quobex\n", streams.streams()), 0);
  EXPECT_EQ(streams.output, "Usage: quobex\n");
  streams.outputError = ENOSPC;
  EXPECT_EQ(runText("quobex 1.0\n", streams.streams()), kTroubleStatus);
  EXPECT_EQ(streams.errors, "quobex: standard output: No space left on device\n");
}

TEST_F(CommandRunnerTest, BatchThatCannotBeReadOrWrittenIsStatusOne) {
  int calls = 0;
  const BatchReader failsSecondTime = [&calls](std::span<char> buffer) -> long long {
    if (calls++ > 0) return -EIO;
    const std::string_view rows = "drive\n80\n";
    rows.copy(buffer.data(), rows.size());
    return static_cast<long long>(rows.size());
  };
  EXPECT_EQ(runBatch("rows.csv", failsSecondTime, streams.streams()), kTroubleStatus);
  EXPECT_EQ(streams.errors, "quobex: rows.csv: Input/output error\n");

  Streams full;
  full.outputError = EPIPE;
  calls = 0;
  const BatchReader once = [&calls](std::span<char> buffer) -> long long {
    if (calls++ > 0) return 0;
    const std::string_view rows = "drive\n80\n";
    rows.copy(buffer.data(), rows.size());
    return static_cast<long long>(rows.size());
  };
  EXPECT_EQ(runBatch("rows.csv", once, full.streams()), kTroubleStatus);
  EXPECT_EQ(full.errors, "quobex: standard output: Broken pipe\n");
}

}  // namespace
}  // namespace quobex
