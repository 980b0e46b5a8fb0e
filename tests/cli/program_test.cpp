// The program started with options, as scripts start it: no terminal, the
// answer on standard output, and the report as the form writes QUOBEX.TXT.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "console/failure.h"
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
  std::string keys = name + "\r";
  if (drive100)
    keys += "PPPMMMMPPPP";
  else
    keys += "PPPPPPP";
  return keys + "MM\ry \x1b";
}

class CommandLineProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quobex-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    emptyDirectories();
    fs::permissions(directory, fs::perms::all);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(directory / "form", fs::perms::owner_all, ignored);
    fs::permissions(directory / "cli", fs::perms::owner_all, ignored);
    fs::remove_all(directory, ignored);
  }

  // The form's and the command line's directories, empty.
  void emptyDirectories() {
    for (const char* side : {"form", "cli"}) {
      std::error_code ignored;
      fs::permissions(directory / side, fs::perms::owner_all, ignored);
      fs::remove_all(directory / side, ignored);
      fs::create_directory(directory / side);
    }
  }

  ProgramRun runForm(const std::string& keys, bool asNobody = false) {
    return runQuobex({}, RunOptions{directory / "form", keys, asNobody, {}});
  }
  ProgramRun runCli(const std::vector<std::string>& arguments, bool asNobody = false,
                    const std::string& input = {}) {
    return runQuobex(arguments, RunOptions{directory / "cli", input, asNobody, {}});
  }
  // With a change made in the child just before the program starts.
  ProgramRun runCliWith(const std::vector<std::string>& arguments,
                        std::function<void()> beforeStart, const std::string& input = {}) {
    return runQuobex(arguments,
                     RunOptions{directory / "cli", input, false, std::move(beforeStart)});
  }
  ProgramRun runFormWith(const std::string& keys, std::function<void()> beforeStart) {
    return runQuobex({}, RunOptions{directory / "form", keys, false, std::move(beforeStart)});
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
  EXPECT_EQ(json.output,
            "{\"profile\":{\"users\":999,\"workstations\":250,\"cards\":6,\"drive\":1200,"
            "\"nos\":2048,\"cache\":4096,\"entries\":25344},\"kilobytes\":8822.868048252762,"
            "\"megabytes\":8.822868048252761,"
            "\"shown\":{\"kilobytes\":\"8823\",\"megabytes\":\"8.823\"}}\n");
}

TEST_F(CommandLineProgram, HelpVersionAndRefusals) {
  const ProgramRun help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: quobex [OPTION]...\n", 0), 0u);
  EXPECT_EQ(help.errors, "");
  const ProgramRun version = runCli({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("quobex ", 0), 0u);

  const ProgramRun refused = runCli({"--nos", "400"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors,
            "quobex: --nos 400: not a value of the form; nearest are 384 and 416 (the form takes "
            "256 to 2048 in steps of 32)\n");
  const ProgramRun unknown = runCli({"--colour"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.output, "");
  EXPECT_EQ(unknown.errors,
            "quobex: unrecognized option '--colour'\n"
            "Try 'quobex --help' for more information.\n");
}

// The copyright line --version gives is the package's copyright file's.
TEST_F(CommandLineProgram, VersionIsInTheGnuForm) {
  const ProgramRun version = runCli({"--version"});
  EXPECT_EQ(version.status, 0);
  const std::size_t firstEnd = version.output.find('\n');
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_EQ(version.output.substr(0, firstEnd), "quobex 1.0");
  const std::string copyright = version.output.substr(firstEnd + 1);
  ASSERT_EQ(copyright.rfind("Copyright (C) ", 0), 0u) << copyright;
  EXPECT_NE(fileBytes(fs::path(QUOBEX_TEST_DIR) / ".." / "doc" / "copyright").find(copyright),
            std::string::npos)
      << copyright;
}

// The same bytes as the form's QUOBEX.TXT for the same profile and name.
TEST_F(CommandLineProgram, ReportOnStandardOutputIsTheFormsFileByteForByte) {
  const ProgramRun form = runForm(formKeysForReport("Acme Ltd.", true));
  const std::string formFile = fileBytes(directory / "form" / "QUOBEX.TXT");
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
  std::ofstream(directory / "cli" / "reports" / "acme.txt", std::ios::binary)
      << oldReport << oldReport;
  const ProgramRun run = runCli({"--name=Acme", "--report", "reports/acme.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n");
  EXPECT_EQ(fileBytes(directory / "cli" / "reports" / "acme.txt"),
            testing::expectedStartReport("Acme"));
  EXPECT_EQ(std::distance(fs::directory_iterator(directory / "cli" / "reports"), {}), 1);
}

// Each failure ends as the form's does for QUOBEX.TXT: the same failure
// line, the same status, and the previous file left as it was.
struct ReportFailureCase {
  const char* what;
  std::function<void(const fs::path&)> prepare;
  bool asNobody;
  int status;
};

class ReportFailures : public CommandLineProgram {
 protected:
  void expectTheFormsFailures(const std::vector<ReportFailureCase>& cases) {
    for (const ReportFailureCase& c : cases) {
      SCOPED_TRACE(c.what);
      emptyDirectories();
      c.prepare(directory / "form");
      c.prepare(directory / "cli");
      const ProgramRun form = runForm(formKeysForReport("Acme", false), c.asNobody);
      const ProgramRun cli = runCli({"--name=Acme", "--report=QUOBEX.TXT"}, c.asNobody);
      EXPECT_EQ(form.status, c.status) << form.output;
      EXPECT_EQ(cli.status, c.status) << cli.errors;
      // The form's failure line names the failure; the command line's says
      // what failed, with the same text and its number.
      const std::size_t text = form.output.find(std::string(failureText(c.status)) + " in module ");
      EXPECT_NE(text, std::string::npos) << form.output;
      EXPECT_EQ(cli.errors, "quobex: QUOBEX.TXT: " + std::string(failureText(c.status)) + " (" +
                                std::to_string(c.status) + ")\n");
      for (const char* side : {"form", "cli"}) {
        const fs::path report = directory / side / "QUOBEX.TXT";
        if (c.status == 61) {
          EXPECT_TRUE(fs::is_symlink(report)) << side;
        } else if (c.asNobody && fs::exists(report)) {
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
  if (getuid() != 0 || getpwnam("nobody") == nullptr) {
    GTEST_SKIP() << "needs root and the user \"nobody\" to run as";
  }
  const std::string old = oldReport;
  static constexpr fs::perms readOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  static constexpr fs::perms closedDirectory = fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec;
  expectTheFormsFailures({
      {"a directory the user may not write, no report yet",
       [](const fs::path& d) { fs::permissions(d, closedDirectory); }, true, 75},
      {"a report the user may not write, in a directory the user may not write",
       [old](const fs::path& d) {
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
  std::string expected = testing::expectedStartReport(tag + " M\x81ller");
  expected.replace(expected.find('\x81'), 1, "\xC3\xBC");
  std::string job;
  for (int i = 0; i < 300 && job.empty(); ++i) {
    for (const auto& entry : fs::directory_iterator(jobs)) {
      const std::string bytes = fileBytes(entry.path());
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
  const Case cases[] = {
      {std::string(256, 'a'),
       "quobex: --name: 256 characters; a customer's name has at most 255\n"},
      {"Snow \xE2\x98\x83",
       "quobex: --name: character 6 (U+2603) is not in code page 437, in which the "
       "report is written\n"},
      {"Tab\there",
       "quobex: --name: character 4 is a control character (U+0009); the report "
       "cannot hold it\n"},
      {"\xE2\x98\xBA",
       "quobex: --name: character 1 (U+263A) is not in code page "
       "437, in which the report is written\n"},
      {"Acm\xE9",
       "quobex: --name: the name is not text in the locale's character set (character 4)\n"},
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
  const ProgramRun run = runCli({"--name", longest, "--report=-"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Customer:  " + std::string(254, 'a') + "\x82\r\n"), std::string::npos);
}

TEST_F(CommandLineProgram, BatchFromStandardInputAndFromAFile) {
  const std::string rows =
      "users,workstations,cards,drive,nos,cache,entries\n"
      "8,8,1,80,384,4096,4992\n"
      "8,8,1,81,384,4096,4992\n"
      "999,250,6,1200,2048,4096,25344\n";
  const std::string header =
      "users,workstations,cards,drive,nos,cache,entries,kilobytes,megabytes,error\n";
  const std::string good =
      "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n"
      "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761,\n";
  const ProgramRun piped = runCli({"--batch", "-"}, false, rows);
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.output,
            header +
                "8,8,1,80,384,4096,4992,743.5880021119118,0.7435880021119118,\n"
                "8,8,1,81,384,4096,4992,,,drive: 81: not a value of the form; nearest are 80 "
                "and 85 (the form takes 40 to 1200 in steps of 5)\n"
                "999,250,6,1200,2048,4096,25344,8822.868048252762,8.822868048252761,\n");
  EXPECT_EQ(piped.errors,
            "quobex: standard input, line 3, column 4 (drive): 81: not a value of the form; "
            "nearest are 80 and 85 (the form takes 40 to 1200 in steps of 5)\n");

  std::ofstream(directory / "cli" / "rows.csv", std::ios::binary)
      << "users,workstations,cards,drive,nos,cache,entries\n"
         "8,8,1,80,384,4096,4992\n"
         "999,250,6,1200,2048,4096,25344\n";
  const ProgramRun file = runCli({"--batch=rows.csv"});
  EXPECT_EQ(file.status, 0) << file.errors;
  EXPECT_EQ(file.output, header + good);

  const ProgramRun missing = runCli({"--batch=nowhere.csv"});
  EXPECT_EQ(missing.status, 76);
  EXPECT_EQ(missing.errors, "quobex: nowhere.csv: Path not found (76)\n");
  const ProgramRun directoryGiven = runCli({"--batch=."});
  EXPECT_EQ(directoryGiven.status, 75);
  EXPECT_EQ(directoryGiven.errors, "quobex: .: Path/File access error (75)\n");
}

// The README's join: every line in gives the line out beside it, a bad row
// and a blank one included, so `paste` lines them up; with 2>&1 each
// message follows its row.
TEST_F(CommandLineProgram, BatchRowsLineUpWithTheirInputRows) {
  std::string input = "id,users,drive\n";
  for (int row = 1; row <= 20000; ++row) {
    input += row == 17000 ? "\n" : std::to_string(row) + (row == 12345 ? ",8,81\n" : ",8,100\n");
  }
  const ProgramRun run = runCliWith(
      {"--batch", "-"}, [] { ::dup2(1, 2); }, input);
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < run.output.size();) {
    const std::size_t end = run.output.find('\n', start);
    lines.push_back(run.output.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 20001u + 2u);  // the header, the rows and two messages
  EXPECT_EQ(lines[12345],
            "12345,8,8,1,81,384,4096,4992,,,drive: 81: not a value of the form; nearest are 80 "
            "and 85 (the form takes 40 to 1200 in steps of 5)");
  EXPECT_EQ(lines[12346].rfind("quobex: standard input, line 12346, column 3 (drive): 81: ", 0),
            0u);
  EXPECT_EQ(lines[17001], ",,8,1,,384,4096,4992,,,a blank line");
  EXPECT_EQ(lines[17002], "quobex: standard input, line 17001: a blank line");
  EXPECT_EQ(lines[20002].rfind("20000,8,8,1,100,", 0), 0u);
}

// One rule for standard output, whatever is written on it: full is 61
// "Disk full", a closed one 75, and a pipe whose reader has gone ends the
// program quietly as SIGPIPE does (141 in the shell), whether SIGPIPE was
// left to kill it or was ignored.
TEST_F(CommandLineProgram, StandardOutputThatCannotBeWrittenEndsOneWay) {
  std::ofstream(directory / "cli" / "rows.csv", std::ios::binary) << "drive\n80\n100\n";
  const std::vector<std::string> commands[] = {
      {"--drive=100"}, {"--format=json"}, {"--report", "-"}, {"--batch", "rows.csv"}, {"--help"},
  };
  for (const auto& arguments : commands) {
    SCOPED_TRACE(arguments.front());
    const ProgramRun full = runCliWith(arguments, [] {
      const int fd = ::open("/dev/full", O_WRONLY);
      ::dup2(fd, 1);
    });
    EXPECT_EQ(full.status, 61);
    EXPECT_EQ(full.errors, "quobex: standard output: Disk full (61)\n");

    const ProgramRun closed = runCliWith(arguments, [] { ::close(1); });
    EXPECT_EQ(closed.status, 75);
    EXPECT_EQ(closed.errors, "quobex: standard output: Path/File access error (75)\n");

    for (const bool ignored : {false, true}) {
      const ProgramRun gone = runCliWith(arguments, [ignored] {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        ::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
      });
      EXPECT_TRUE(gone.status == 141 || gone.signal == SIGPIPE) << gone.status << " " << ignored;
      EXPECT_EQ(gone.errors, "") << ignored;
    }
  }
}

// A current directory that was deleted is the same failure for the form's
// QUOBEX.TXT and for a report named relative to it: 68 "Device
// unavailable"; a report named by its full path is written all the same.
TEST_F(CommandLineProgram, ADeletedCurrentDirectoryFailsAlikeInTheFormAndTheCommandLine) {
  const auto deleteDirectory = [] {
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr || ::rmdir(here) != 0) ::_exit(126);
  };
  const ProgramRun form = runFormWith(formKeysForReport("Acme", false), deleteDirectory);
  EXPECT_EQ(form.status, 68) << form.output;
  SetUp();
  const ProgramRun relative = runCliWith({"--report", "acme.txt"}, deleteDirectory);
  EXPECT_EQ(relative.status, 68);
  EXPECT_EQ(relative.errors, "quobex: acme.txt: Device unavailable (68)\n");
  SetUp();
  const fs::path whole = directory / "acme.txt";
  const ProgramRun absolute = runCliWith({"--report", whole.string()}, deleteDirectory);
  EXPECT_EQ(absolute.status, 0) << absolute.errors;
  EXPECT_EQ(fileBytes(whole), testing::expectedStartReport(""));
}

// The name is read in the locale's character set, as the dialog reads a
// typed one: "\xFC" is ü in ISO-8859-1, 0x81 in code page 437.
TEST_F(CommandLineProgram, NameIsReadInTheLocalesCharacterSet) {
  if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") == nullptr) {
    GTEST_SKIP() << "no ISO-8859-1 locale (scripts/install-deps --test makes one)";
  }
  std::setlocale(LC_CTYPE, "C");
  const auto latin1 = [] { ::setenv("LANG", "en_US.ISO-8859-1", 1); };
  const ProgramRun run = runCliWith({"--name", "M\xFCller", "--report", "-"}, latin1);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.output.find("Customer:  M\x81ller\r\n"), std::string::npos);
  // The same bytes are no UTF-8 text.
  const ProgramRun utf8 = runCli({"--name", "M\xFCller", "--report", "-"});
  EXPECT_EQ(utf8.status, 2);
  // In ISO-8859-1, the UTF-8 bytes of "ü" are two characters, "Ã¼", the
  // first of which code page 437 lacks.
  const ProgramRun twoCharacters = runCliWith({"--name", "M\xC3\xBCller", "--report", "-"}, latin1);
  EXPECT_EQ(twoCharacters.status, 2);
  EXPECT_EQ(twoCharacters.errors,
            "quobex: --name: character 2 (U+00C3) is not in code page 437, in which the "
            "report is written\n");
}

}  // namespace
}  // namespace quobex
