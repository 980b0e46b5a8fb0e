// The report written to QUOBEX.TXT on the real file system: byte for byte,
// replaced whole, and every failure leaving the previous report as it was.
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "calc/report.h"
#include "platform/devices.h"
#include "support/expected_report.h"
#include "support/file_bytes.h"
#include "support/report_file_fixture.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::asUnprivilegedUser;
using testing::fileBytes;
using testing::inChild;
using testing::inodeOf;
using testing::kCannotRun;
using testing::reportFailure;
using testing::ReportFileTest;
using testing::writeFile;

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

// A small file system of its own, filled up. A report with one name is
// replaced: the new one does not fit beside it, and the previous one stays
// whole. A report with two names is rewritten in place, in the room it
// already has, so the new report is written all the same.
TEST_F(ReportFileTest, FullDiskStopsAReplacementNotARewriteInPlace) {
  struct Case {
    bool secondName;
    int failure;
  };
  for (const Case c : {Case{false, 61}, Case{true, 0}}) {
    SCOPED_TRACE(c.secondName ? "two names" : "one name");
    const std::string expected = c.failure == 0 ? testing::expectedStartReport("Acme") : oldReport;
    const int status = inChild([&] {
      if (unshare(CLONE_NEWNS) != 0) return kCannotRun;
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kCannotRun;
      if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=16k") != 0) return kCannotRun;
      writeFile(directory / "QUOBEX.TXT", oldReport);
      if (c.secondName &&
          link((directory / "QUOBEX.TXT").c_str(), (directory / "SECOND.TXT").c_str()) != 0) {
        return kCannotRun;
      }
      {
        std::ofstream filler(directory / "filler", std::ios::binary);
        for (int i = 0; i < 64 && filler; ++i) filler << std::string(1024, 'f');
      }
      const int failure = reportFailure("Acme");
      const bool right = fileBytes(directory / "QUOBEX.TXT") == expected &&
                         (!c.secondName || fileBytes(directory / "SECOND.TXT") == expected);
      const bool clean =
          std::distance(fs::directory_iterator(directory), {}) == (c.secondName ? 3 : 2);
      return right && clean ? failure : 98;
    });
    if (status == kCannotRun) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, c.failure);
  }
}

// Permissions of the report and of its directory, for a user who is not
// root: a report the user may not write is refused, not replaced, even in a
// directory open to all; a report the user may write is rewritten in place
// when the directory may not be written.
TEST_F(ReportFileTest, PermissionsOfTheReportAndItsDirectory) {
  using fs::perms;
  const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
  const perms readWrite = readOnly | perms::owner_write | perms::group_write | perms::others_write;
  const perms openDirectory = perms::all;
  // Closed to its owner too: without root the tests run as the owner.
  const perms closedDirectory = perms::owner_read | perms::owner_exec | perms::group_read |
                                perms::group_exec | perms::others_read | perms::others_exec;
  struct Case {
    const char* what;
    perms report;
    perms directory;
    int failure;
  };
  const Case cases[] = {
      {"read-only report, open directory", readOnly, openDirectory, 75},
      {"writable report, closed directory", readWrite, closedDirectory, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(directory, perms::owner_all);
    fs::remove("QUOBEX.TXT");
    writeFile("QUOBEX.TXT", oldReport);
    fs::permissions("QUOBEX.TXT", c.report);
    fs::permissions(directory, c.directory);
    const ino_t inode = inodeOf("QUOBEX.TXT");
    const int status = asUnprivilegedUser([] { return reportFailure("Acme"); });
    if (status == kCannotRun) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(status, c.failure);
    EXPECT_EQ(fileBytes("QUOBEX.TXT"),
              c.failure == 0 ? testing::expectedStartReport("Acme") : oldReport);
    EXPECT_EQ(inodeOf("QUOBEX.TXT"), inode);
    EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  }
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

namespace deep {

// Makes and enters directories below the current one until the current
// directory's path is `length` bytes long; `made` gets their names.
bool enterDirectoryOfLength(std::size_t length, std::vector<std::string>& made) {
  std::size_t current = fs::current_path().string().size();
  while (current < length) {
    const std::size_t remaining = length - current;
    std::size_t name = std::min<std::size_t>(200, remaining - 1);
    // Leave no single byte for a last component that could not hold a name.
    if (remaining - name - 1 == 1) --name;
    if (name == 0) return false;
    const std::string component(name, 'd');
    if (mkdir(component.c_str(), 0700) != 0 || chdir(component.c_str()) != 0) return false;
    made.push_back(component);
    current += name + 1;
  }
  return current == length;
}

// Leaves the directories made, emptied of their files, from the deepest up:
// by relative steps, which a path longer than the system takes does not stop.
void leaveAndRemove(const std::vector<std::string>& made) {
  for (auto component = made.rbegin(); component != made.rend(); ++component) {
    for (const auto& entry : fs::directory_iterator(".")) {
      if (!entry.is_directory()) unlink(entry.path().filename().c_str());
    }
    if (chdir("..") != 0) return;
    rmdir(component->c_str());
  }
}

}  // namespace deep

// The report goes into a directory however deep, up to the system's own
// limit of a path's length; a path beyond it, the current directory's own
// among them, is a bad file name.
TEST_F(ReportFileTest, DeepDirectoriesUpToTheSystemsPathLimit) {
  struct Case {
    std::size_t directoryLength;
    int failure;
  };
  // The full path is the directory and "/QUOBEX.TXT", 11 bytes more.
  const Case cases[] = {
      {200, 0}, {4000, 0}, {PATH_MAX - 11, 64}, {PATH_MAX + 1, 64}, {PATH_MAX + 900, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directoryLength);
    fs::current_path(directory);
    const std::string own = std::to_string(c.directoryLength);
    ASSERT_TRUE(fs::create_directory(own));
    fs::current_path(own);
    std::vector<std::string> made;
    ASSERT_TRUE(deep::enterDirectoryOfLength(c.directoryLength, made));
    writeFile("QUOBEX.TXT", oldReport);
    EXPECT_EQ(reportFailure("Acme"), c.failure);
    EXPECT_EQ(fileBytes("QUOBEX.TXT"),
              c.failure == 0 ? testing::expectedStartReport("Acme") : oldReport);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
    deep::leaveAndRemove(made);
  }
}

namespace links {

constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";

std::string setting() {
  std::string value = fileBytes(kSetting);
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The kernel's protection of links in sticky directories open to all, on
// for as long as it lives. The setting is the machine's own, not a
// namespace's: where it is off and may be set (root), it is switched on and
// given back as it was.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() : previous_(setting()) {
    if (previous_ == "0") changed_ = static_cast<bool>(std::ofstream(kSetting) << "1\n");
  }
  ~ProtectedSymlinks() {
    if (changed_) std::ofstream(kSetting) << previous_ << "\n";
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
  bool on() const { return setting() == "1"; }

 private:
  std::string previous_;
  bool changed_ = false;
};

}  // namespace links

// Run as root in a sticky directory open to all, the program does not write
// through a link that another user planted there: the kernel refuses to
// follow it, and the program fails as the kernel says. A link the
// directory's owner made is followed, to a file there or not there yet.
TEST_F(ReportFileTest, KernelRefusesALinkAnotherUserPlanted) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  links::ProtectedSymlinks protection;
  if (!protection.on()) {
    GTEST_SKIP() << "fs.protected_symlinks is off and cannot be switched on here";
  }
  fs::create_directory("private");
  fs::permissions(directory, fs::perms::all | fs::perms::sticky_bit);
  struct Case {
    const char* what;
    const char* target;
    bool byAnotherUser;
    int failure;
  };
  const Case cases[] = {
      {"another user's link to a file", "private/victim.txt", true, 75},
      {"another user's link to a file not there yet", "private/new.txt", true, 75},
      {"the owner's link to a file", "private/victim.txt", false, 0},
      {"the owner's link to a file not there yet", "private/new.txt", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("QUOBEX.TXT");
    fs::remove("private/new.txt");
    writeFile("private/victim.txt", oldReport);
    const auto plant = [&c] { return symlink(c.target, "QUOBEX.TXT") == 0 ? 0 : 1; };
    ASSERT_EQ(c.byAnotherUser ? testing::asUnprivilegedUser(plant) : plant(), 0);
    EXPECT_EQ(reportFailure("Acme"), c.failure);
    EXPECT_TRUE(fs::is_symlink("QUOBEX.TXT"));
    const std::string written = testing::expectedStartReport("Acme");
    if (c.failure != 0) {
      EXPECT_EQ(fileBytes("private/victim.txt"), oldReport);
      EXPECT_FALSE(fs::exists("private/new.txt"));
    } else {
      EXPECT_EQ(fileBytes(c.target), written);
    }
  }
}

namespace identity {

// What makes a file the file it is, beside its bytes.
struct Identity {
  ino_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::string attributes;  // every extended attribute: "name=value;" in listed order
  bool operator==(const Identity&) const = default;
};

constexpr const char* kAttribute = "user.quobex-origin";

std::string attributesOf(const fs::path& path) {
  std::string names(4096, '\0');
  const ssize_t size = listxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) return {};
  names.resize(static_cast<std::size_t>(size));
  std::string all;
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const std::string name = names.c_str() + at;
    std::string value(4096, '\0');
    const ssize_t length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    all += name + "=" + value + ";";
  }
  return all;
}

Identity identityOf(const fs::path& path) {
  Identity identity;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return identity;
  return {info.st_ino, info.st_uid, info.st_gid, info.st_mode, info.st_nlink, attributesOf(path)};
}

// Gives the user "nobody" read and write access through an access control
// list, written as the kernel stores it (version 2, then entries of tag,
// permissions and id, little-endian).
bool grantNobodyAccess(const char* path) {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return false;
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  const auto entry = [&put](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  };
  constexpr std::uint32_t kNoId = 0xffffffff;
  put(2, 4);
  entry(0x01, 6, kNoId);           // the owner: read, write
  entry(0x02, 6, nobody->pw_uid);  // nobody: read, write
  entry(0x04, 4, kNoId);           // the group: read
  entry(0x10, 6, kNoId);           // the mask: read, write
  entry(0x20, 4, kNoId);           // others: read
  return setxattr(path, "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

std::ostream& operator<<(std::ostream& out, const Identity& identity) {
  return out << "inode " << identity.inode << " owner " << identity.owner << ":" << identity.group
             << " mode " << std::oct << identity.mode << std::dec << " links " << identity.links
             << " attributes '" << identity.attributes << "'";
}

// The file size limit below the new report's length and above the old one's,
// met with the signal it brings ignored, as the program does.
int withFileSizeLimit(const std::function<int()>& action) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{512, 512};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kCannotRun;
  return action();
}

}  // namespace identity

// A report whose replacement by a rename would make it another file: a hard
// link, another user's file, one with an extended attribute or an access
// control list, one in a
// directory the user may not write. Each is rewritten in place, keeping its
// inode, owner, mode and attributes; each failure, here a file size limit
// met half way, leaves the old bytes and no temporary file.
TEST_F(ReportFileTest, ReportKeepsItsIdentityWhenRewritten) {
  using identity::Identity;
  struct Case {
    const char* what;
    bool unprivileged;  // written by a user other than root
    std::function<bool()> arrange;
  };
  const Case cases[] = {
      {"a second name for the report", false, [] { return link("QUOBEX.TXT", "SECOND.TXT") == 0; }},
      {"another user's report in a directory open to all", true,
       [&] {
         fs::permissions(directory, fs::perms::all);
         return chmod("QUOBEX.TXT", 0666) == 0 && getuid() == 0;
       }},
      {"an extended attribute", false,
       [] { return setxattr("QUOBEX.TXT", identity::kAttribute, "kept", 4, 0) == 0; }},
      {"an access control list", false, [] { return identity::grantNobodyAccess("QUOBEX.TXT"); }},
      {"a directory the user may not write", true,
       [&] {
         if (chmod("QUOBEX.TXT", 0666) != 0) return false;
         // Closed to its owner too: without root the report is written by the owner.
         fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
         return true;
       }},
  };
  for (const Case& c : cases) {
    for (const bool failing : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (failing ? ", failing" : ""));
      fs::permissions(directory, fs::perms::owner_all);
      for (const std::string& name : entries()) fs::remove(directory / name);
      writeFile("QUOBEX.TXT", oldReport);
      if (!c.arrange()) {
        std::cout << "not arranged here: " << c.what << "\n";
        continue;
      }
      const std::vector<std::string> names = entries();
      const Identity before = identity::identityOf("QUOBEX.TXT");
      const auto write = [failing] {
        return failing ? identity::withFileSizeLimit([] { return reportFailure("Acme"); })
                       : reportFailure("Acme");
      };
      const int status = c.unprivileged ? asUnprivilegedUser(write) : inChild(write);
      if (status == kCannotRun) {
        std::cout << "cannot run here: " << c.what << "\n";
        continue;
      }
      EXPECT_EQ(status, failing ? 61 : 0);
      EXPECT_EQ(identity::identityOf("QUOBEX.TXT"), before);
      for (const std::string& name : names) {
        EXPECT_EQ(fileBytes(name), failing ? oldReport : testing::expectedStartReport("Acme"))
            << name;
      }
      EXPECT_EQ(entries(), names);
    }
  }
}

// Where the user may give files away (root), the report is replaced and
// keeps its owner and group all the same.
TEST_F(ReportFileTest, ReplacementKeepsTheOwnerWhereItCanBeGiven) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  writeFile("QUOBEX.TXT", oldReport);
  ASSERT_EQ(chown("QUOBEX.TXT", nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(reportFailure("Acme"), 0);
  struct stat info {};
  ASSERT_EQ(stat("QUOBEX.TXT", &info), 0);
  EXPECT_EQ(info.st_uid, nobody->pw_uid);
  EXPECT_EQ(info.st_gid, nobody->pw_gid);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

}  // namespace
}  // namespace quobex
