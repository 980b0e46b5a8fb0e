// The report written to QUOBEX.TXT on the real file system: byte for byte,
// replaced whole, and every failure leaving the previous report as it was.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "calc/report.h"
#include "platform/devices.h"
#include "support/expected_report.h"
#include "support/file_bytes.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The failure a report ends with, 0 when it is written.
int reportFailure(const std::string& customer, const ServerProfile& profile = {}) {
  MachineDevices devices = makeMachineDevices();
  OutputChannels channels(*devices.printers, *devices.files);
  try {
    writeReport(channels, OutputDestination::ReportFile, customer, computeRamRequirement(profile),
                profile);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    EXPECT_EQ(longFailureLine(end).rfind(
                  std::string(failureText(end.number)) + " in module QUOBEX3  at address ", 0),
              0u)
        << longFailureLine(end);
    return end.number;
  }
  return 0;
}

// Runs the action in a child process and gives its exit status, or -1 when
// it was killed.
int inChild(const std::function<int()>& action) {
  const pid_t child = fork();
  if (child == 0) {
    int status = 100;
    try {
      status = action();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kCannotRun = 99;

// Runs the action in a child process as the user "nobody" when run as root,
// else as the user running the tests; gives the action's result.
int asUnprivilegedUser(const std::function<int()>& action) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() == 0 && nobody == nullptr) return kCannotRun;
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  return inChild([&] {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      return kCannotRun;
    }
    return action();
  });
}

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quobex-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    previous = fs::current_path();
    fs::current_path(directory);
  }
  void TearDown() override {
    fs::current_path(previous);
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, ignored);
    fs::remove_all(directory, ignored);
  }

  // Nothing but the named entries is left in the directory: no temporary
  // file survives.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory;
  fs::path previous;
  const std::string oldReport = "the previous report\r\n\f\r\n";
};

TEST_F(ReportFileTest, StartValuesAndHighsByteForByte) {
  ASSERT_EQ(reportFailure("Acme"), 0);
  const std::string start = fileBytes("QUOBEX.TXT");
  EXPECT_EQ(start, testing::expectedStartReport("Acme"));
  EXPECT_EQ(start.substr(start.size() - 3), "\f\r\n");
  ASSERT_EQ(reportFailure("", testing::kAllHighs), 0);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedHighReport(""));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

// The second report of a run, or one over an older and longer file, leaves
// exactly the new report; the file keeps its permission bits.
TEST_F(ReportFileTest, ReplacesAnOlderLongerFileKeepingItsMode) {
  writeFile("QUOBEX.TXT", std::string(4000, 'o'));
  fs::permissions("QUOBEX.TXT",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(reportFailure("First", testing::kAllHighs), 0);
  ASSERT_EQ(reportFailure("Second"), 0);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Second"));
  struct stat info {};
  ASSERT_EQ(stat("QUOBEX.TXT", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

TEST_F(ReportFileTest, LinkedFileIsTheOneReplaced) {
  fs::create_directory("reports");
  writeFile("reports/current.txt", oldReport);
  fs::create_symlink("reports/current.txt", "QUOBEX.TXT");
  ASSERT_EQ(reportFailure("Acme"), 0);
  EXPECT_TRUE(fs::is_symlink("QUOBEX.TXT"));
  EXPECT_EQ(fileBytes("reports/current.txt"), testing::expectedStartReport("Acme"));
}

TEST_F(ReportFileTest, DanglingLinkCreatesTheFileItPointsTo) {
  fs::create_directory("reports");
  fs::create_symlink("reports/new.txt", "QUOBEX.TXT");
  ASSERT_EQ(reportFailure("Acme"), 0);
  EXPECT_TRUE(fs::is_symlink("QUOBEX.TXT"));
  EXPECT_EQ(fileBytes("reports/new.txt"), testing::expectedStartReport("Acme"));
}

// A FIFO is written in place; one that nobody reads is not waited for.
TEST_F(ReportFileTest, FifoIsWrittenInPlace) {
  ASSERT_EQ(mkfifo("QUOBEX.TXT", 0600), 0);
  EXPECT_EQ(reportFailure("Acme"), 68);
  const int reader = ::open("QUOBEX.TXT", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(reportFailure("Acme"), 0);
  std::string received(4096, '\0');
  const ssize_t length = read(reader, received.data(), received.size());
  close(reader);
  ASSERT_GT(length, 0);
  received.resize(static_cast<std::size_t>(length));
  EXPECT_EQ(received, testing::expectedStartReport("Acme"));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

TEST_F(ReportFileTest, LinkToAFullDeviceIsDiskFull) {
  fs::create_symlink("/dev/full", "QUOBEX.TXT");
  EXPECT_EQ(reportFailure("Acme"), 61);
  EXPECT_TRUE(fs::is_symlink("QUOBEX.TXT"));
}

// A small file system of its own, filled up: the report does not fit, and
// the previous one stays whole.
TEST_F(ReportFileTest, FullDiskLeavesThePreviousReport) {
  const int status = inChild([&] {
    if (unshare(CLONE_NEWNS) != 0) return kCannotRun;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kCannotRun;
    if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=16k") != 0) return kCannotRun;
    writeFile(directory / "QUOBEX.TXT", oldReport);
    {
      std::ofstream filler(directory / "filler", std::ios::binary);
      for (int i = 0; i < 64 && filler; ++i) filler << std::string(1024, 'f');
    }
    const int failure = reportFailure("Acme");
    const bool intact = fileBytes(directory / "QUOBEX.TXT") == oldReport;
    const bool clean = std::distance(fs::directory_iterator(directory), {}) == 2;
    return intact && clean ? failure : 98;
  });
  if (status == kCannotRun) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(status, 61);
}

// The directory may not be written by the user, though the report itself
// may: the new report cannot be put beside the old one, and the old one
// stays.
TEST_F(ReportFileTest, DirectoryNotWritableLeavesThePreviousReport) {
  writeFile("QUOBEX.TXT", oldReport);
  fs::permissions("QUOBEX.TXT", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                    ~fs::perms::others_exec);
  fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  const int status = asUnprivilegedUser([] { return reportFailure("Acme"); });
  if (status == kCannotRun) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(status, 75);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

// A report the user may not write is refused, not replaced, even in a
// directory open to all.
TEST_F(ReportFileTest, ReadOnlyReportIsRefused) {
  writeFile("QUOBEX.TXT", oldReport);
  fs::permissions("QUOBEX.TXT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(directory, fs::perms::all);
  const int status = asUnprivilegedUser([] { return reportFailure("Acme"); });
  if (status == kCannotRun) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_EQ(status, 75);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

TEST_F(ReportFileTest, DirectoryNamedLikeTheReport) {
  fs::create_directory("QUOBEX.TXT");
  EXPECT_EQ(reportFailure("Acme"), 75);
  EXPECT_TRUE(fs::is_directory("QUOBEX.TXT"));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

TEST_F(ReportFileTest, NoFreeHandleIsTooManyFiles) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks open descriptors (a pipe to probe memory), so
  // with none left they report false faults.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  writeFile("QUOBEX.TXT", oldReport);
  const int status = inChild([] {
    // The next descriptor the system would hand out is the first over the
    // limit.
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    if (lowestFree < 0) return 99;
    close(lowestFree);
    const rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 99;
    return reportFailure("Acme");
  });
  EXPECT_EQ(status, 67);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

}  // namespace
}  // namespace quobex
