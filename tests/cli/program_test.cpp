// The program started with options, as scripts start it: no terminal, the
// answer on standard output, and the report as the form writes QUOBEX.TXT.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/expected_report.h"
#include "support/run_quobex.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::ProgramRun;
using testing::RunOptions;
using testing::runQuobex;

// The form's keys for a report to QUOBEX.TXT: the name, RIGHT four times on
// the drive (80 becomes 100) when asked, down to the destination, twice
// RIGHT to "File QUOBEX.TXT", ENTER, "y", a key after the result, ESCAPE.
std::string formKeysForReport(const std::string& name, bool drive100) {
  // Both branches hold seven P, one field down each, so they end on the same field. The four M
  // after the third P are RIGHT on the drive: 85, 90, 95, 100.
  std::string keys = name + "\r";
  if (drive100)
    keys += "PPPMMMMPPPP";
  else
    keys += "PPPPPPP";
  // The space is the key after the result. The string is fixed before the run, so its keys must
  // follow the order of the form's questions.
  return keys + "MM\ry \x1b";
}

// Gives a test a temporary directory with two directories in it, one where the program runs as the
// form and one where it runs with options. Relative file names resolve there, so what the two runs
// write can be compared side by side.
class CommandLineProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it made over the X's, so the pattern is an array that can be
    // changed, not a pointer to a literal.
    char pattern[] = "/tmp/quobex-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    emptyDirectories();
    // mkdtemp makes the directory for its owner alone; a run as another user must be able to pass
    // through it.
    fs::permissions(directory, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ignored;
    // The owner's rights come back before the removal, since deleting an entry needs a directory
    // that may be written. Errors go to the error code, so a failed cleanup does not throw them.
    fs::permissions(directory / "form", fs::perms::owner_all, ignored);
    fs::permissions(directory / "cli", fs::perms::owner_all, ignored);
    fs::remove_all(directory, ignored);
  }

  // The form's and the command line's directories, empty.
  void emptyDirectories() {
    for (const char* side : {"form", "cli"}) {
      std::error_code ignored;
      // On the first call neither directory exists, and this error is ignored. Later a directory
      // may carry the rights a failure case gave it; making it anew also brings back the default
      // rights.
      fs::permissions(directory / side, fs::perms::owner_all, ignored);
      fs::remove_all(directory / side, ignored);
      fs::create_directory(directory / side);
    }
  }

  ProgramRun runForm(const std::string& keys, bool asNobody = false) {
    return runQuobex({}, RunOptions{directory / "form", keys, asNobody});
  }
  ProgramRun runCli(const std::vector<std::string>& arguments, bool asNobody = false,
                    const std::string& input = {}) {
    return runQuobex(arguments, RunOptions{directory / "cli", input, asNobody});
  }

  fs::path directory;
  const std::string oldReport = "the previous report\r\n\f\r\n";
};

TEST_F(CommandLineProgram, AnswersWithoutATerminalAndWithoutAsking) {
  const ProgramRun run = runCli({"--drive", "100"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "RAM required =  0.764 MegaBytes\n(or   764 kilobytes)\n");
  EXPECT_EQ(run.errors, "");

  const ProgramRun json = runCli({"--format=json", "--users=999", "--workstations=250", "--cards=6",
                                  "--drive=1200", "--nos=2048", "--entries=25344"});
  EXPECT_EQ(json.status, 0);
  // The full values are compared to their last digit: kilobytes end in 2762 and megabytes in 2761,
  // so the second is not the first with its point moved.
  EXPECT_EQ(json.output,
            "{\"profile\":{\"users\":999,\"workstations\":250,\"cards\":6,\"drive\":1200,"
            "\"nos\":2048,\"cache\":4096,\"entries\":25344},\"kilobytes\":8822.868048252762,"
            "\"megabytes\":8.822868048252761,"
            "\"shown\":{\"kilobytes\":\"8823\",\"megabytes\":\"8.823\"}}\n");
}

TEST_F(CommandLineProgram, HelpVersionAndRefusals) {
  const ProgramRun help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match at the very start alone, so a result of 0 means the text
  // begins this way.
  EXPECT_EQ(help.output.rfind("Usage: quobex [OPTION]...\n", 0), 0u);
  EXPECT_EQ(help.errors, "");
  const ProgramRun version = runCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("quobex ", 0), 0u);

  const ProgramRun refused = runCli({"--nos", "400"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.output, "");
  // 400 is 4.5 steps of 32 above 256, so its neighbours on the grid are 256 + 4 x 32 = 384 and 256
  // + 5 x 32 = 416.
  EXPECT_EQ(refused.errors,
            "quobex: --nos 400: not a value of the form; nearest are 384 and 416 (the form takes "
            "256 to 2048 in steps of 32)\n");
  const ProgramRun unknown = runCli({"--colour"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.errors.rfind("quobex: unrecognized option '--colour'; the options are ", 0),
            0u);
  EXPECT_EQ(std::count(unknown.errors.begin(), unknown.errors.end(), '\n'), 1);
}

// The same bytes as the form's QUOBEX.TXT for the same profile and name.
TEST_F(CommandLineProgram, ReportOnStandardOutputIsTheFormsFileByteForByte) {
  const ProgramRun form = runForm(formKeysForReport("Acme Ltd.", true));
  const std::string formFile = fileBytes(directory / "form" / "QUOBEX.TXT");
  // Without this check, two runs that both wrote nothing would pass as equal.
  ASSERT_FALSE(formFile.empty()) << form.output;
  const ProgramRun cli = runCli({"--drive=100", "--name=Acme Ltd.", "--report", "-"});
  EXPECT_EQ(cli.status, 0);
  EXPECT_EQ(cli.errors, "");
  EXPECT_EQ(cli.output, formFile);
  EXPECT_NE(cli.output.find("Customer:  Acme Ltd.\r\n"), std::string::npos);

  const ProgramRun start = runCli({"--report=-", "--name", "Acme"});
  EXPECT_EQ(start.output, testing::expectedStartReport("Acme"));
  const ProgramRun highs = runCli({"--report=-", "--users=999", "--workstations=250", "--cards=6",
                                   "--drive=1200", "--nos=2048", "--entries=25344"});
  EXPECT_EQ(highs.output, testing::expectedHighReport(""));
}

TEST_F(CommandLineProgram, ReportFileIsReplacedWholeUnderTheGivenName) {
  fs::create_directory(directory / "cli" / "reports");
  // The stream is a temporary: it is closed at the end of the statement, so the old text is in the
  // file before the program starts.
  std::ofstream(directory / "cli" / "reports" / "acme.txt", std::ios::binary)
      << oldReport << oldReport;
  const ProgramRun run = runCli({"--name=Acme", "--report", "reports/acme.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n");
  EXPECT_EQ(fileBytes(directory / "cli" / "reports" / "acme.txt"),
            testing::expectedStartReport("Acme"));
  // One entry is left: no temporary or backup file stays beside the report.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory / "cli" / "reports"), {}), 1);
}

// Each failure ends as the form's does for QUOBEX.TXT: the same failure
// line, the same status, and the previous file left as it was.
struct ReportFailureCase {
  const char* what;
  // Run once for each of the two directories, with the rights of the test itself, so that both
  // ways of starting the program meet the same obstacle.
  std::function<void(const fs::path&)> prepare;
  bool asNobody;
  int status;
};

class ReportFailures : public CommandLineProgram {
 protected:
  void expectTheFormsFailures(const std::vector<ReportFailureCase>& cases) {
    for (const ReportFailureCase& c : cases) {
      SCOPED_TRACE(c.what);
      // A case leaves a link, a directory or narrowed rights behind, which would spoil the next
      // one.
      emptyDirectories();
      c.prepare(directory / "form");
      c.prepare(directory / "cli");
      const ProgramRun form = runForm(formKeysForReport("Acme", false), c.asNobody);
      const ProgramRun cli = runCli({"--name=Acme", "--report=QUOBEX.TXT"}, c.asNobody);
      EXPECT_EQ(form.status, c.status) << form.output;
      EXPECT_EQ(cli.status, c.status) << cli.errors;
      // Must stop here on failure: the next line takes off the 8 characters of the prefix and the
      // final newline, and substr throws when the text is shorter than 8. From "quobex: abc\n", 12
      // characters, it takes 3.
      ASSERT_EQ(cli.errors.rfind("quobex: ", 0), 0u) << cli.errors;
      const std::string line = cli.errors.substr(8, cli.errors.size() - 9);
      EXPECT_NE(form.output.find("\r\n" + line + "\r\n"), std::string::npos) << form.output << "\n"
                                                                             << line;
      for (const char* side : {"form", "cli"}) {
        const fs::path report = directory / side / "QUOBEX.TXT";
        // /dev/full can be opened but refuses what is written. The link must still be a link
        // afterwards, neither removed nor replaced by a file.
        if (c.status == 61) {
          EXPECT_TRUE(fs::is_symlink(report)) << side;
        } else if (c.asNobody && fs::exists(report)) {
          // The old bytes are still there, and a count of 1 shows that no temporary file was left.
          EXPECT_EQ(fileBytes(report), oldReport) << side;
          EXPECT_EQ(std::distance(fs::directory_iterator(directory / side), {}), 1) << side;
        } else if (c.asNobody) {
          EXPECT_EQ(std::distance(fs::directory_iterator(directory / side), {}), 0) << side;
        } else {
          EXPECT_TRUE(fs::is_directory(report)) << side;
          EXPECT_EQ(std::distance(fs::directory_iterator(directory / side), {}), 1) << side;
        }
      }
    }
  }
};

TEST_F(ReportFailures, AreTheFormsFailures) {
  expectTheFormsFailures({
      {"a full disk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "QUOBEX.TXT"); },
       false, 61},
      {"a directory named like the file",
       [](const fs::path& d) { fs::create_directory(d / "QUOBEX.TXT"); }, false, 75},
  });
}

TEST_F(ReportFailures, AsAnotherUserAreTheFormsFailures) {
  // Root is not held back by permission bits, so the failures below need a run as another user,
  // and switching to one takes root.
  if (getuid() != 0 || getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "needs root and the user \"nobody\" to run as";
  }
  const std::string old = oldReport;
  static constexpr fs::perms readOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // Mode 0755: the test's user owns the directory; others may enter and list it but create, rename
  // or remove nothing in it.
  static constexpr fs::perms closedDirectory = fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec;
  expectTheFormsFailures({
      {"a directory the user may not write, no report yet",
       [](const fs::path& d) { fs::permissions(d, closedDirectory); }, true, 75},
      {"a report the user may not write, in a directory the user may not write",
       [old](const fs::path& d) {
         // Closing the directory matters as much as the file's own rights: in a directory that may
         // be written, a read-only file can still be replaced by renaming another over it.
         std::ofstream(d / "QUOBEX.TXT", std::ios::binary) << old;
         fs::permissions(d / "QUOBEX.TXT", readOnly);
         fs::permissions(d, closedDirectory);
       },
       true, 75},
  });
}

// Through the private spooler of the printer tests: the job on the named
// destination holds the report as "Screen & Printer" prints it, and a
// destination's faults end with the form's failures.
TEST_F(CommandLineProgram, PrintGoesToTheNamedDestination) {
  const char* server = std::getenv("CUPS_SERVER");
  const char* jobs = std::getenv("QUOBEX_PRINTER_JOBS");
  if (server == nullptr || jobs == nullptr) GTEST_SKIP() << "no private print spooler";
  const std::string tag = "Print test " + std::to_string(getpid());
  const ProgramRun run = runCli({"--print=quobex-save", "--name", tag + " M\xC3\xBCller"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n");
  // The name goes in as UTF-8. The expected report has "ü" as byte 0x81 of code page 437, and the
  // print job holds it as UTF-8 again, so that one byte is swapped for two.
  std::string expected = testing::expectedStartReport(tag + " M\x81ller");
  expected.replace(expected.find('\x81'), 1, "\xC3\xBC");
  std::string job;
  // The job may arrive after the program has ended, so it is awaited: up to 300 turns of 100 ms,
  // 30 seconds. If none comes, job stays empty and the comparison below fails.
  for (int i = 0; i < 300 && job.empty(); ++i) {
    for (const auto& entry : fs::directory_iterator(jobs)) {
      const std::string bytes = fileBytes(entry.path());
      // The space after the tag keeps process 12 from matching a job of process 123.
      if (entry.path().extension() == ".prn" && bytes.find(tag + " ") != std::string::npos) {
        job = bytes;
      }
    }
    if (job.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(job, expected);

  struct Case {
    const char* destination;
    int status;
  };
  for (const Case c :
       {Case{"quobex-rejecting", 68}, Case{"quobex-no-paper", 27}, Case{"no-such-queue", 68}}) {
    const ProgramRun refused = runCli({std::string("--print=") + c.destination});
    EXPECT_EQ(refused.status, c.status) << c.destination << ": " << refused.errors;
    EXPECT_EQ(refused.errors.rfind("quobex: ", 0), 0u) << refused.errors;
  }
}

TEST_F(CommandLineProgram, NameThatCannotBeStoredIsRefusedNotCut) {
  struct Case {
    std::string name;
    std::string error;
  };
  // Positions count characters from 1, not bytes: after the five characters of "Snow " the snowman
  // is character 6. One bad character refuses the whole name.
  const Case cases[] = {
      {std::string(256, 'a'),
       "quobex: --name: 256 characters; a customer's name has at most 255\n"},
      {"Snow \xE2\x98\x83",
       "quobex: --name: character 6 (U+2603) is not in code page 437, the report's "
       "character set\n"},
      {"Tab\there",
       "quobex: --name: character 4 is a control character (U+0009); the report "
       "cannot hold it\n"},
      {"\xE2\x98\xBA",
       "quobex: --name: character 1 (U+263A) is not in code page "
       "437, the report's character set\n"},
      {"Acm\xE9", "quobex: --name: the name is not UTF-8 text (character 4)\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runCli({"--name", c.name, "--report", "QUOBEX.TXT"});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.error);
    EXPECT_FALSE(fs::exists(directory / "cli" / "QUOBEX.TXT"));
  }
  // 255 characters of code page 437, "é" among them, fit.
  const std::string longest = std::string(254, 'a') + "\xC3\xA9";
  // 256 bytes of UTF-8 but 255 characters: the limit counts characters. In the report "é" is the
  // single byte 0x82.
  const ProgramRun run = runCli({"--name", longest, "--report=-"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Customer:  " + std::string(254, 'a') + "\x82\r\n"), std::string::npos);
}

TEST_F(CommandLineProgram, BatchFromStandardInputAndFromAFile) {
  // 81 is off the drive's grid of 40 plus steps of 5. Its row is left out of the output and
  // reported on standard error, the row after it is still answered, and the status becomes 1.
  const std::string rows =
      "users,workstations,cards,drive,nos,cache,entries\n"
      "8,8,1,80,384,4096,4992\n"
      "8,8,1,81,384,4096,4992\n"
      "999,250,6,1200,2048,4096,25344\n";
  const std::string expected =
      "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes\n"
      "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118\n"
      "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761\n";
  const ProgramRun piped = runCli({"--batch", "-"}, false, rows);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.output, expected);
  EXPECT_EQ(piped.errors,
            "quobex: standard input, line 3, column 4 (drive): 81: not a value of the form; "
            "nearest are 80 and 85 (the form takes 40 to 1200 in steps of 5)\n");

  std::ofstream(directory / "cli" / "rows.csv", std::ios::binary)
      << "users,workstations,cards,drive,nos,cache,entries\n"
         "8,8,1,80,384,4096,4992\n"
         "999,250,6,1200,2048,4096,25344\n";
  const ProgramRun file = runCli({"--batch=rows.csv"});
  EXPECT_EQ(file.status, 0) << file.errors;
  EXPECT_EQ(file.output, expected);

  const ProgramRun missing = runCli({"--batch=nowhere.csv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "quobex: nowhere.csv: No such file or directory\n");
}

}  // namespace
}  // namespace quobex
