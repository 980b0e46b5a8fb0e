// The command line's report target: a file named on the command line, found
// from the directory it lies in, and a path that names an open descriptor
// (/dev/stdout and its kin), which is written as the descriptor it is, as
// the shell opened it, never replaced.
#include "platform/report_file/target.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/channel_fakes.h"
#include "support/expected_report.h"
#include "support/report_file_fixture.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::inodeOf;
using testing::ReportFileTest;
using testing::writeFile;

const std::string kAnswer = "RAM required =  0.744 MegaBytes\n(or   744 kilobytes)\n";

// Runs a shell command line in the test's directory, as a user types it;
// "Q" in it is the program. Gives the exit status of the whole line.
int shell(const std::string& line) {
  const std::string command = "Q='" + std::string(QUOBEX_BINARY) + "'; " + line;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DescriptorNamedBy, ThePathsThatNameADescriptor) {
  const std::pair<const char*, int> cases[] = {
      {"/dev/stdin", 0},           {"/dev/stdout", 1},
      {"/dev/stderr", 2},          {"/dev/fd/1", 1},
      {"/dev/fd/12", 12},          {"/proc/self/fd/1", 1},
      {"/proc/self/fd/7", 7},      {"/dev/fd/", -1},
      {"/dev/fd/1x", -1},          {"/dev/fd/-1", -1},
      {"/dev/fd/+1", -1},          {"/dev/fd/1/", -1},
      {"/proc/1/fd/1", -1},        {"/dev/stdout/", -1},
      {"dev/stdout", -1},          {"/dev/stdoutx", -1},
      {"/dev/fd/99999999999", -1}, {"QUOBEX.TXT", -1},
  };
  for (const auto& [path, fd] : cases) EXPECT_EQ(descriptorNamedBy(path), fd) << path;
}

// The target knows the directory its file lies in: the path's own for an
// absolute path, beneath the current directory for a relative one; only a
// relative path needs the current directory, and its failures are that
// directory's.
TEST(NamedReportFile, KnowsTheDirectoryItsFileLiesIn) {
  struct Case {
    std::string path;
    std::string directory;
    std::string opened;
  };
  const Case cases[] = {
      {"r.txt", "/home/user", "/home/user/r.txt"},
      {"reports/r.txt", "/home/user/reports", "/home/user/reports/r.txt"},
      {"../r.txt", "/home/user/..", "/home/user/../r.txt"},
      {"/srv/r.txt", "/srv", "/srv/r.txt"},
      {"/r.txt", "/", "/r.txt"},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem files;
    files.cwdStatus = DeviceCondition::PathNotFound;
    NamedReportFile target(files, c.path);
    const bool absolute = c.path.front() == '/';
    std::string directory;
    EXPECT_EQ(target.currentDirectory(directory).ok(), absolute) << c.path;
    files.cwdStatus = {};
    ASSERT_TRUE(target.currentDirectory(directory).ok()) << c.path;
    EXPECT_EQ(directory, c.directory);
    EXPECT_TRUE(target.open("/anywhere/QUOBEX.TXT").status.ok());
    EXPECT_EQ(files.opened, std::vector<std::string>{c.opened});
  }
  testing::FakeFileSystem deep;
  deep.cwdStatus = DeviceCondition::NameTooLong;
  NamedReportFile target(deep, "r.txt");
  std::string directory;
  EXPECT_EQ(target.currentDirectory(directory).condition, DeviceCondition::NameTooLong);
}

// A path that names a descriptor is that descriptor: the report follows what
// is already there, where the shell opened it for appending or on a pipe;
// the file behind it is never replaced.
TEST_F(ReportFileTest, APathNamingADescriptorIsWrittenAsThatDescriptor) {
  const std::string report = testing::expectedStartReport("Acme");
  const std::string earlier = "earlier text\n";
  struct Case {
    const char* line;
    std::string log;  // what log.txt holds afterwards
  };
  const Case cases[] = {
      {"$Q --name=Acme --report /dev/stdout >> log.txt", earlier + kAnswer + report},
      {"$Q --name=Acme --report /dev/fd/1 >> log.txt", earlier + kAnswer + report},
      {"$Q --name=Acme --report /proc/self/fd/1 >> log.txt", earlier + kAnswer + report},
      {"$Q --name=Acme --report /dev/stdout > log.txt", kAnswer + report},
      {"$Q --name=Acme --report /dev/stderr 2>> log.txt > /dev/null", earlier + report},
      {"$Q --name=Acme --report /dev/fd/3 3>> log.txt > /dev/null", earlier + report},
      {"{ $Q --name=Acme --report /dev/stdout; echo $? > status; } | cat > log.txt",
       kAnswer + report},
      {"{ $Q --name=Acme --report /proc/self/fd/1; echo $? > status; } | cat > log.txt",
       kAnswer + report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove("status");
    writeFile("log.txt", earlier);
    const ino_t inode = inodeOf("log.txt");
    EXPECT_EQ(shell(c.line), 0);
    // Through a pipe the line's status is the reader's: the program's is
    // written beside it.
    const bool piped = std::string(c.line).find('|') != std::string::npos;
    if (piped) {
      EXPECT_EQ(fileBytes("status"), "0\n");
    }
    EXPECT_EQ(fileBytes("log.txt"), c.log);
    EXPECT_EQ(inodeOf("log.txt"), inode);
  }
}

// A descriptor that is not open is a path to nothing; one open for reading
// only cannot take the report, and what it reads is left as it was.
TEST_F(ReportFileTest, ADescriptorNotOpenForWritingIsRefused) {
  writeFile("log.txt", "kept\n");
  EXPECT_EQ(shell("$Q --report /dev/fd/9 > out.txt 2> err.txt"), 76);
  EXPECT_EQ(fileBytes("err.txt").rfind("quobex: Path not found in module QUOBEX3 ", 0), 0u)
      << fileBytes("err.txt");
  EXPECT_EQ(shell("$Q --report /dev/fd/3 3< log.txt > out.txt 2> err.txt"), 75);
  EXPECT_EQ(fileBytes("log.txt"), "kept\n");
  EXPECT_EQ(fileBytes("out.txt"), kAnswer);
}

// Run from a directory that was removed: a relative report path needs the
// current directory, which cannot be read, as the form's QUOBEX.TXT; an
// absolute one does not.
TEST_F(ReportFileTest, AReportFromARemovedDirectory) {
  const std::string enterGone = "mkdir gone && cd gone && rmdir ../gone && ";
  EXPECT_EQ(shell(enterGone + "$Q --name=Acme --report r.txt > /dev/null 2>&1"), 68);
  EXPECT_EQ(shell(enterGone + "printf 'Acme\\rPPPPPPPMM\\ry \\033' | $Q > /dev/null"), 68);
  const fs::path absolute = directory / "absolute.txt";
  EXPECT_EQ(shell(enterGone + "$Q --name=Acme --report " + absolute.string() + " > /dev/null"), 0);
  EXPECT_EQ(fileBytes(absolute), testing::expectedStartReport("Acme"));
}

}  // namespace
}  // namespace quobex
