// The command line's work on fake devices and streams: what reaches each
// stream, in which order, and the status of each failure: one rule, the
// failure named with its text and number, that number the status.
#include "app/command_runner.h"

#include <gtest/gtest.h>

#include "support/channel_fakes.h"
#include "support/expected_report.h"

namespace quobex {
namespace {

using testing::FakeFileSystem;
using testing::FakePrinterPort;

// Runs answers, batches, texts and refusals against fake printers, files and streams, and compares
// the exact text and the exit status. Each run gets two callbacks from this struct, one for
// standard output and one for messages, and both also append to one merged text, which shows how
// rows and messages interleave. A test makes a device fail by setting a status on a fake, or on
// outputStatus, before the run. The text only ever grows, so a second run that is compared from
// the start needs a fresh object.
struct Streams {
  std::string output;
  std::string errors;
  std::string merged;         // both, in the order they came
  OutputStatus outputStatus;  // what writing to standard output gives
  // The callbacks hold a pointer to this object, so it must stay alive and in place for as long as
  // they are used.
  CommandStreams streams() {
    return {[this](std::string_view text) {
              // A failing write keeps nothing, so output holds only what was accepted. The status
              // is returned either way, as the runner has to act on it.
              if (outputStatus.ok()) {
                output += text;
                merged += text;
              }
              return outputStatus;
            },
            [this](std::string_view text) {
              errors += text;
              merged += text;
            }};
  }
};

// A batch read as one block, then its end.
BatchReader readerOf(std::string_view rows) {
  // The flag lives inside the reader, which is why the lambda is mutable: the first call delivers
  // the rows, later ones an empty read, which means the end. A reader is used up after one batch.
  // It keeps only a view, so the text must outlive it.
  return [rows, done = false](std::span<char> buffer) mutable -> BatchRead {
    if (done) return {};
    done = true;
    // The copy is as long as the rows, whatever the buffer's size, so this helper is for texts
    // shorter than the runner's buffer.
    rows.copy(buffer.data(), rows.size());
    return {rows.size(), {}};
  };
}

// Only the action is set; with the format left at its default, the batches below are expected to
// come out as csv.
CommandLine batchCommand() {
  CommandLine command;
  command.action = CommandAction::Batch;
  return command;
}

class CommandRunnerTest : public ::testing::Test {
 protected:
  // The profile stays at its start values, so the file can be compared with the expected start
  // report.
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
  // The name printed in the report is this argument; the command's own customerName is not set
  // here.
  EXPECT_EQ(runAnswer(command, "Acme", {printers, files}, streams.streams()), 0);
  // The answer for the start values, 743.588 KB, is rounded to whole kilobytes, 744, and to three
  // decimals in megabytes, 0.744.
  EXPECT_EQ(streams.output, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n");
  EXPECT_EQ(streams.errors, "");
  // Stops the test when no file was written, since begin() may not be dereferenced on an empty
  // map.
  ASSERT_EQ(files.files.size(), 1u);
  EXPECT_EQ(files.files.begin()->second.content, testing::expectedStartReport("Acme"));
  // With no destination given, the print reaches printer 1 of the fake, and it gets the same bytes
  // as the file.
  EXPECT_EQ(printers.printers[1].bytes, testing::expectedStartReport("Acme"));
}

// The report on standard output takes the answer's place, whole.
TEST_F(CommandRunnerTest, ReportOnStandardOutputInPlaceOfTheAnswer) {
  CommandLine command = answerWithReport();
  command.reportFile = "-";
  EXPECT_EQ(runAnswer(command, "Acme", {printers, files}, streams.streams()), 0);
  EXPECT_EQ(streams.output, testing::expectedStartReport("Acme"));
  // The dash must not end up as the name of a file.
  EXPECT_TRUE(files.files.empty());
}

// What failed, the failure's text and number: the file as it was named, the
// destination, or the default one.
TEST_F(CommandRunnerTest, FailuresNameWhatFailedWithTheirNumber) {
  struct Case {
    const char* what;
    DeviceStatus fileOpen;
    DeviceStatus fileWrite;
    DeviceStatus printerOpen;
    std::string destination;
    int status;
    std::string error;
  };
  // Each row makes one step fail, and an empty status means that step succeeds. An empty
  // destination is named in the message as the default one.
  const Case cases[] = {
      {"disk full",
       {},
       DeviceCondition::DiskFull,
       {},
       "",
       61,
       "quobex: acme.txt: Disk full (61)\n"},
      {"access denied",
       DeviceCondition::AccessDenied,
       {},
       {},
       "",
       75,
       "quobex: acme.txt: Path/File access error (75)\n"},
      {"no directory",
       DeviceCondition::PathNotFound,
       {},
       {},
       "",
       76,
       "quobex: acme.txt: Path not found (76)\n"},
      {"no printer",
       {},
       {},
       DeviceCondition::NoPrinter,
       "nosuchq",
       68,
       "quobex: nosuchq: Device unavailable (68)\n"},
      {"out of paper",
       {},
       {},
       DeviceCondition::OutOfPaper,
       "",
       27,
       "quobex: the default destination: Out of paper (27)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These hide the fixture's members of the same names, so no file, message or failure status is
    // carried over from the row before.
    FakePrinterPort printers;
    FakeFileSystem files;
    Streams streams;
    files.openStatus = c.fileOpen;
    files.writeStatus = c.fileWrite;
    printers.printers[1].openStatus = c.printerOpen;
    CommandLine command = answerWithReport();
    // Every row asks for both the file and the print. As only one of them fails, the exact error
    // text also shows that the other adds no message.
    command.print = true;
    command.printDestination = c.destination;
    EXPECT_EQ(runAnswer(command, "", {printers, files}, streams.streams()), c.status);
    EXPECT_EQ(streams.errors, c.error);
  }
}

// Standard output is a device like the others: full is 61, closed 75, an
// input/output error 57, for the answer, the report on it, the help and a
// batch alike; a reader that has gone ends quietly with 141.
TEST_F(CommandRunnerTest, StandardOutputThatCannotBeWrittenFollowsOneRule) {
  struct Case {
    const char* what;
    OutputStatus status;
    int exitStatus;
    std::string error;
  };
  const Case cases[] = {
      {"full", {DeviceCondition::DiskFull, false}, 61, "quobex: standard output: Disk full (61)\n"},
      {"closed",
       {DeviceCondition::OtherSystemError, false},
       75,
       "quobex: standard output: Path/File access error (75)\n"},
      {"input/output error",
       {DeviceCondition::MediumFault, false},
       57,
       "quobex: standard output: Device I/O error (57)\n"},
      {"reader gone", {{}, true}, 141, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandLine json;
    json.format = AnswerFormat::Json;
    CommandLine reportOnOutput = answerWithReport();
    reportOnOutput.reportFile = "-";
    CommandLine batch = batchCommand();
    // Each lambda has a type of its own, so std::function is what lets them share an array. They
    // refer to the commands above, which live until the end of the row.
    const std::function<int(const CommandStreams&)> runs[] = {
        [&](const CommandStreams& s) {
          return runAnswer(CommandLine{}, "", {printers, files}, s);
        },
        [&](const CommandStreams& s) {
          return runAnswer(json, "", {printers, files}, s);
        },
        [&](const CommandStreams& s) {
          return runAnswer(reportOnOutput, "", {printers, files}, s);
        },
        [&](const CommandStreams& s) { return runText("Usage: quobex\n", s); },
        [&](const CommandStreams& s) {
          // The reader is made inside the lambda so that each run starts with an unread batch.
          return runBatch(batch, "rows.csv", readerOf("drive\n80\n"), s);
        },
    };
    for (const auto& run : runs) {
      // A fresh object for each run, because the messages are compared whole: one failure must
      // give exactly one line, even where a run writes more than once.
      Streams failing;
      failing.outputStatus = c.status;
      EXPECT_EQ(run(failing.streams()), c.exitStatus);
      EXPECT_EQ(failing.errors, c.error);
    }
  }
  // The fixture's files were shared by all the runs above, so this also shows that the report sent
  // to standard output created none.
  EXPECT_TRUE(files.files.empty());
}

TEST_F(CommandRunnerTest, BatchThatCannotBeReadIsItsFailure) {
  int calls = 0;
  const BatchReader failsSecondTime = [&calls](std::span<char> buffer) -> BatchRead {
    // The counter is raised after the comparison, so the first call gives the rows and the second
    // the failure, with no bytes.
    if (calls++ > 0) return {0, DeviceCondition::MediumFault};
    const std::string_view rows = "drive\n80\n";
    rows.copy(buffer.data(), rows.size());
    return {rows.size(), {}};
  };
  EXPECT_EQ(runBatch(batchCommand(), "rows.csv", failsSecondTime, streams.streams()), 57);
  // The rows read before the failure are answered, and come first.
  EXPECT_EQ(streams.merged,
            "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,error\n"
            "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n"
            "quobex: rows.csv: Device I/O error (57)\n");
}

// Each message follows the row it is about, however many rows are waiting
// to be written.
TEST_F(CommandRunnerTest, BatchMessagesFollowTheirRows) {
  std::string rows = "id,drive\n";
  std::string expected =
      "id,users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,error\n";
  for (int row = 1; row <= 3000; ++row) {
    const bool bad = row % 1000 == 0;
    rows += std::to_string(row) + (bad ? ",81\n" : ",80\n");
    if (bad) {
      expected += std::to_string(row) +
                  ",8,8,1,81,384,4096,4992,,,drive: 81: not a value of the form; "
                  "nearest are 80 and 85 (the form takes 40 to 1200 in steps of 5)\n"
                  "quobex: rows.csv, line " +
                  std::to_string(row + 1) +
                  ", column 2 (drive): 81: not a value of the form; nearest are 80 and 85 (the "
                  "form takes 40 to 1200 in steps of 5)\n";
    } else {
      expected +=
          std::to_string(row) + ",8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n";
    }
  }
  std::size_t at = 0;
  const BatchReader inSmallBlocks = [&rows, &at](std::span<char> buffer) -> BatchRead {
    // Blocks of at most 1000 bytes cut through rows: the second one ends after "300,80", before
    // its line break, so the runner has to join the pieces. Once all is read the count is 0, which
    // is the end. The type is spelled out because 1000 is an int and std::min needs one type.
    const std::size_t count = std::min<std::size_t>({buffer.size(), 1000, rows.size() - at});
    rows.copy(buffer.data(), count, at);
    at += count;
    return {count, {}};
  };
  // A bad row does not stop the batch; the rows after it are still answered, and the status tells
  // of the trouble at the end.
  EXPECT_EQ(runBatch(batchCommand(), "rows.csv", inSmallBlocks, streams.streams()), kTroubleStatus);
  EXPECT_EQ(streams.merged, expected);
}

TEST_F(CommandRunnerTest, MostWithNothingThatFitsSaysSoWithStatusOne) {
  CommandLine command;
  command.mostField = 0;
  command.within = readBudget("300").budget;
  command.reportFile = "acme.txt";
  EXPECT_EQ(runAnswer(command, "", {printers, files}, streams.streams()), kTroubleStatus);
  EXPECT_EQ(streams.output, "");
  EXPECT_EQ(streams.errors,
            "quobex: no value of users keeps the answer within 300 KB: at its lowest, 1, the "
            "answer is 712.3680017927289 KB\n");
  // The search comes before any writing, so a report that was asked for is not created when
  // nothing fits.
  EXPECT_TRUE(files.files.empty());

  // A second object, as the first already holds the message of the failed search.
  Streams found;
  command.within = readBudget("1MB").budget;
  EXPECT_EQ(runAnswer(command, "", {printers, files}, found.streams()), 0);
  // 65 users need 743.588 + 57 x 4.46 = 997.808 KB, shown as 998 and 0.998; one more would need
  // 1002.268, above the 1000 KB in 1 MB.
  EXPECT_EQ(found.output,
            "users = 65 (the largest within 1 MB)\n"
            "RAM required =  0.998 MegaBytes\n(or   998 kilobytes)\n");
  ASSERT_EQ(files.files.size(), 1u);
  EXPECT_NE(files.files.begin()->second.content.find("Network Users:"), std::string::npos);
  // The report must show the value that was found, not the 8 users the profile started with.
  EXPECT_NE(files.files.begin()->second.content.find("[  65 ]"), std::string::npos);
}

// The refusal is filled in by hand, so this test does not depend on the parser. The second line of
// the message is there because pointToHelp is set.
TEST_F(CommandRunnerTest, ARefusalPointsToHelpWhereThatHelps) {
  ParsedCommandLine parsed;
  parsed.error = "unrecognized option '--colour'";
  parsed.pointToHelp = true;
  EXPECT_EQ(refuseCommandLine(parsed, streams.streams()), kUsageStatus);
  EXPECT_EQ(streams.errors,
            "quobex: unrecognized option '--colour'\n"
            "Try 'quobex --help' for more information.\n");
}

}  // namespace
}  // namespace quobex
