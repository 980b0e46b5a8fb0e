// The report file's failure paths, reached through the table of system
// calls: each step of writing the report interrupted, cut short or failing
// as a real machine sometimes does, and the program killed while it writes.
// After every failure the old report is there byte for byte and nothing
// else is left in its directory.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/report_file/temporary.h"
#include "platform/system/system_calls.h"
#include "support/expected_report.h"
#include "support/report_file_fixture.h"

namespace quobex {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::inodeOf;
using testing::reportFailure;
using testing::ReportFileTest;
using testing::writeFile;

enum class Call {
  Write,
  Pwrite,
  Pread,
  Fsync,
  Ftruncate,
  Fallocate,
  Fchmod,
  Linkat,
  Renameat,
  OpenUnnamed,   // an unnamed file in a directory
  OpenNamed,     // a file created under a name
  CloseWritten,  // the close of a file open for writing only: a new report's
};

// One fault: the calls of a kind from the `after`th on (counted from 0)
// fail with `error`, `times` of them or, when -1, all; an error of 0 makes
// them transfer half the bytes asked instead.
struct Fault {
  Call call;
  int error;
  int after = 0;
  int times = 1;
};

struct Injection {
  std::vector<Fault> faults;
  std::map<Call, int> calls;
  std::size_t bytesRead = 0;
};

Injection* injection = nullptr;

// The fault a call of this kind meets, if any; counts the call.
const Fault* strike(Call call) {
  const int number = injection->calls[call]++;
  for (const Fault& fault : injection->faults) {
    if (fault.call != call || number < fault.after) continue;
    if (fault.times < 0 || number < fault.after + fault.times) return &fault;
  }
  return nullptr;
}

const sys::SystemCalls& machine() { return sys::realSystemCalls(); }

int fail(const Fault& fault) {
  errno = fault.error;
  return -1;
}

ssize_t faultyWrite(int fd, const void* buffer, size_t count) {
  if (const Fault* fault = strike(Call::Write)) {
    if (fault->error == 0) return machine().write(fd, buffer, std::max<size_t>(1, count / 2));
    return fail(*fault);
  }
  return machine().write(fd, buffer, count);
}

ssize_t faultyPwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (const Fault* fault = strike(Call::Pwrite)) {
    if (fault->error == 0) {
      return machine().pwrite(fd, buffer, std::max<size_t>(1, count / 2), offset);
    }
    return fail(*fault);
  }
  return machine().pwrite(fd, buffer, count, offset);
}

ssize_t faultyPread(int fd, void* buffer, size_t count, off_t offset) {
  if (const Fault* fault = strike(Call::Pread)) return fail(*fault);
  const ssize_t length = machine().pread(fd, buffer, count, offset);
  if (length > 0) injection->bytesRead += static_cast<std::size_t>(length);
  return length;
}

int faultyOpenat(int directory, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    if (const Fault* fault = strike(Call::OpenUnnamed)) return fail(*fault);
  } else if ((flags & O_CREAT) != 0) {
    if (const Fault* fault = strike(Call::OpenNamed)) return fail(*fault);
  }
  return machine().openat(directory, path, flags, mode);
}

// The table of system calls with every entry above going through the faults.
class FaultyCalls {
 public:
  explicit FaultyCalls(std::vector<Fault> faults) : injection_{std::move(faults), {}} {
    injection = &injection_;
    sys::SystemCalls& calls = override_.calls();
    calls.write = faultyWrite;
    calls.pwrite = faultyPwrite;
    calls.pread = faultyPread;
    calls.openat = faultyOpenat;
    calls.fsync = [](int fd) {
      if (const Fault* fault = strike(Call::Fsync)) return fail(*fault);
      return machine().fsync(fd);
    };
    calls.ftruncate = [](int fd, off_t length) {
      if (const Fault* fault = strike(Call::Ftruncate)) return fail(*fault);
      return machine().ftruncate(fd, length);
    };
    calls.fallocate = [](int fd, int mode, off_t offset, off_t length) {
      if (const Fault* fault = strike(Call::Fallocate)) return fail(*fault);
      return machine().fallocate(fd, mode, offset, length);
    };
    calls.fchmod = [](int fd, mode_t mode) {
      if (const Fault* fault = strike(Call::Fchmod)) return fail(*fault);
      return machine().fchmod(fd, mode);
    };
    calls.close = [](int fd) {
      const bool written = (machine().fcntl(fd, F_GETFL, 0) & O_ACCMODE) == O_WRONLY;
      if (written) {
        if (const Fault* fault = strike(Call::CloseWritten)) {
          machine().close(fd);
          return fail(*fault);
        }
      }
      return machine().close(fd);
    };
    calls.linkat = [](int fromDirectory, const char* from, int toDirectory, const char* to,
                      int flags) {
      if (const Fault* fault = strike(Call::Linkat)) return fail(*fault);
      return machine().linkat(fromDirectory, from, toDirectory, to, flags);
    };
    calls.renameat = [](int fromDirectory, const char* from, int toDirectory, const char* to) {
      if (const Fault* fault = strike(Call::Renameat)) return fail(*fault);
      return machine().renameat(fromDirectory, from, toDirectory, to);
    };
  }
  ~FaultyCalls() { injection = nullptr; }
  std::size_t bytesRead() const { return injection_.bytesRead; }
  FaultyCalls(const FaultyCalls&) = delete;
  FaultyCalls& operator=(const FaultyCalls&) = delete;

 private:
  Injection injection_;
  sys::SystemCallsOverride override_;
};

// Where the report stands before it is written.
enum class Before {
  OldReport,  // QUOBEX.TXT alone: replaced through a file of its own
  TwoNames,   // QUOBEX.TXT with a second name: rewritten in place
  Nothing,    // no report yet
};

struct SeamCase {
  const char* what;
  Before before;
  std::vector<Fault> faults;
  int failure;            // 0: the new report is written
  bool sameFile = false;  // the report must stay the same file (its inode)
};

const Fault kNoUnnamedFiles{Call::OpenUnnamed, EOPNOTSUPP, 0, -1};

TEST_F(ReportFileTest, EveryStepOfWritingTheReportFailing) {
  const SeamCase cases[] = {
      // A replacement beside the old report.
      {"interrupted writes go on", Before::OldReport, {{Call::Write, EINTR, 0, 2}}, 0},
      {"short writes go on", Before::OldReport, {{Call::Write, 0, 0, -1}}, 0},
      {"a write meets an input/output error", Before::OldReport, {{Call::Write, EIO}}, 57},
      {"the disk is full at the first block", Before::OldReport, {{Call::Write, ENOSPC}}, 61},
      {"the disk is full at the second block", Before::OldReport, {{Call::Write, ENOSPC, 1}}, 61},
      {"the file grows past its size limit", Before::OldReport, {{Call::Write, EFBIG, 1}}, 61},
      {"an interrupted sync goes on", Before::OldReport, {{Call::Fsync, EINTR}}, 0},
      {"the sync meets an input/output error", Before::OldReport, {{Call::Fsync, EIO}}, 57},
      {"the sync finds the disk full", Before::OldReport, {{Call::Fsync, ENOSPC}}, 61},
      {"linking the file in fails", Before::OldReport, {{Call::Linkat, EIO, 0, -1}}, 57},
      {"no room for its name", Before::OldReport, {{Call::Linkat, ENOSPC, 0, -1}}, 61},
      {"closing the new report fails", Before::OldReport, {{Call::CloseWritten, EIO}}, 57},
      {"closing finds the disk full", Before::OldReport, {{Call::CloseWritten, ENOSPC}}, 61},
      {"an interrupted close has closed", Before::OldReport, {{Call::CloseWritten, EINTR}}, 0},
      {"the rename fails", Before::OldReport, {{Call::Renameat, EIO}}, 57},
      {"the rename finds the disk full", Before::OldReport, {{Call::Renameat, ENOSPC}}, 61},
      {"no unnamed files here: a temporary name", Before::OldReport, {kNoUnnamedFiles}, 0},
      {"a named temporary meets a full disk",
       Before::OldReport,
       {kNoUnnamedFiles, {Call::Write, ENOSPC}},
       61},
      {"a named temporary fails to sync",
       Before::OldReport,
       {kNoUnnamedFiles, {Call::Fsync, EIO}},
       57},
      {"a named temporary fails its rename",
       Before::OldReport,
       {kNoUnnamedFiles, {Call::Renameat, EIO}},
       57},
      // Where the replacement cannot be what the old report was, the report
      // is rewritten in place.
      {"its mode cannot be given", Before::OldReport, {{Call::Fchmod, EPERM}}, 0, true},
      {"no file can be made beside it",
       Before::OldReport,
       {{Call::OpenUnnamed, EACCES, 0, -1}, {Call::OpenNamed, EACCES, 0, -1}},
       0,
       true},
      {"a new report where no file can be made",
       Before::Nothing,
       {{Call::OpenUnnamed, EACCES, 0, -1}, {Call::OpenNamed, EACCES, 0, -1}},
       75},
      // Rewritten in place, the old bytes kept in memory.
      {"in place: interrupted writes go on", Before::TwoNames, {{Call::Pwrite, EINTR}}, 0, true},
      {"in place: short writes go on", Before::TwoNames, {{Call::Pwrite, 0, 0, -1}}, 0, true},
      {"in place: a write meets an input/output error",
       Before::TwoNames,
       {{Call::Pwrite, EIO}},
       57,
       true},
      {"in place: the disk fills half way, the old bytes go back",
       Before::TwoNames,
       {{Call::Pwrite, 0}, {Call::Pwrite, ENOSPC, 1}},
       61,
       true},
      {"in place: cutting the file fails", Before::TwoNames, {{Call::Ftruncate, EIO}}, 57, true},
      {"in place: the sync fails", Before::TwoNames, {{Call::Fsync, EIO}}, 57, true},
      {"in place: an interrupted sync goes on", Before::TwoNames, {{Call::Fsync, EINTR}}, 0, true},
      {"in place: no room to be had", Before::TwoNames, {{Call::Fallocate, ENOSPC}}, 61, true},
      {"in place: room cannot be reserved here",
       Before::TwoNames,
       {{Call::Fallocate, EOPNOTSUPP, 0, -1}},
       0,
       true},
      {"in place: an interrupted read of the old report",
       Before::TwoNames,
       {{Call::Pread, EINTR}},
       0,
       true},
      {"in place: the old report cannot be read", Before::TwoNames, {{Call::Pread, EIO}}, 57, true},
  };
  for (const SeamCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : entries()) fs::remove(directory / name);
    if (c.before != Before::Nothing) writeFile("QUOBEX.TXT", oldReport);
    if (c.before == Before::TwoNames) {
      ASSERT_EQ(link("QUOBEX.TXT", "SECOND.TXT"), 0);
    }
    const std::vector<std::string> names = entries();
    const ino_t inode = inodeOf("QUOBEX.TXT");
    int failure = -1;
    {
      FaultyCalls faulty(c.faults);
      failure = reportFailure("Acme");
    }
    EXPECT_EQ(failure, c.failure);
    if (c.failure == 0) {
      EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));
      if (c.before == Before::TwoNames) {
        EXPECT_EQ(fileBytes("SECOND.TXT"), testing::expectedStartReport("Acme"));
      }
    } else {
      for (const std::string& name : names) EXPECT_EQ(fileBytes(name), oldReport) << name;
    }
    EXPECT_EQ(entries(), c.failure == 0 && c.before == Before::Nothing
                             ? std::vector<std::string>{"QUOBEX.TXT"}
                             : names);
    if (c.sameFile) {
      EXPECT_EQ(inodeOf("QUOBEX.TXT"), inode);
    }
  }
}

// A large file named QUOBEX.TXT that must be rewritten in place (it has a
// second name) is not read whole into memory: only the part the new report
// covers is kept, and the rest of it is given up only once the new report is
// on the disk. Every failure before that leaves it byte for byte as it was.
TEST_F(ReportFileTest, LargeOldFileRewrittenInPlaceIsNotReadWhole) {
  constexpr off_t kOldSize = 4 << 20;
  struct LargeCase {
    const char* what;
    std::vector<Fault> faults;
    int failure;
  };
  const LargeCase cases[] = {
      {"written", {}, 0},
      {"a write meets an input/output error", {{Call::Pwrite, EIO}}, 57},
      {"the disk fills half way", {{Call::Pwrite, 0}, {Call::Pwrite, ENOSPC, 1}}, 61},
      {"no room to be had", {{Call::Fallocate, ENOSPC}}, 61},
      {"the new report's sync fails", {{Call::Fsync, EIO}}, 57},
      {"cutting the file fails", {{Call::Ftruncate, EIO}}, 57},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : entries()) fs::remove(directory / name);
    writeFile("QUOBEX.TXT", oldReport);
    fs::resize_file("QUOBEX.TXT", kOldSize);
    {
      std::fstream tail("QUOBEX.TXT", std::ios::binary | std::ios::in | std::ios::out);
      tail.seekp(kOldSize - 4);
      tail << "TAIL";
    }
    const std::string old = fileBytes("QUOBEX.TXT");
    ASSERT_EQ(link("QUOBEX.TXT", "SECOND.TXT"), 0);
    const ino_t inode = inodeOf("QUOBEX.TXT");
    int failure = -1;
    std::size_t bytesRead = 0;
    {
      FaultyCalls faulty(c.faults);
      failure = reportFailure("Acme");
      bytesRead = faulty.bytesRead();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_LT(bytesRead, static_cast<std::size_t>(kOldSize / 2));
    const std::string expected = c.failure == 0 ? testing::expectedStartReport("Acme") : old;
    EXPECT_TRUE(fileBytes("QUOBEX.TXT") == expected);
    EXPECT_TRUE(fileBytes("SECOND.TXT") == expected);
    EXPECT_EQ(inodeOf("QUOBEX.TXT"), inode);
    EXPECT_EQ(entries(), (std::vector<std::string>{"QUOBEX.TXT", "SECOND.TXT"}));
  }
}

// Where the child writing the report stops to be killed: in the sync of the
// new report, or just after the new report was given a name.
enum class Stall { Syncing, Named };

// The stall tells the test it has come, then waits to be killed.
int stallReached = -1;

[[noreturn]] void stallHere() {
  const char reached = 's';
  machine().write(stallReached, &reached, 1);
  for (;;) pause();
}

int stallingFsync(int) { stallHere(); }

int stallingAfterLink(int fromDirectory, const char* from, int toDirectory, const char* to,
                      int flags) {
  if (machine().linkat(fromDirectory, from, toDirectory, to, flags) == 0) stallHere();
  return -1;
}

int openatWithoutUnnamedFiles(int directory, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return machine().openat(directory, path, flags, mode);
}

// Writes the report in a child that is killed (SIGKILL) at the stall; false
// when the child never got there.
bool killWhile(Stall stall, bool unnamedFiles) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    sys::SystemCallsOverride slow;
    stallReached = pipeEnds[1];
    if (stall == Stall::Syncing) slow.calls().fsync = stallingFsync;
    if (stall == Stall::Named) slow.calls().linkat = stallingAfterLink;
    if (!unnamedFiles) slow.calls().openat = openatWithoutUnnamedFiles;
    reportFailure("Acme");
    _exit(0);
  }
  close(pipeEnds[1]);
  pollfd reached{pipeEnds[0], POLLIN, 0};
  const bool stalled = poll(&reached, 1, 10000) == 1;
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeEnds[0]);
  return stalled && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool killWhileSyncing(bool unnamedFiles) { return killWhile(Stall::Syncing, unnamedFiles); }

// Killed while it writes the report, the program leaves the old report and
// nothing else: its new report had no name yet. Where the file system makes
// no unnamed files, the temporary file the killed program left is removed
// by the next report written there, however that one is written.
TEST_F(ReportFileTest, KilledWhileWritingLeavesOnlyTheOldReport) {
  writeFile("QUOBEX.TXT", oldReport);
  ASSERT_TRUE(killWhileSyncing(true));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);

  ASSERT_TRUE(killWhileSyncing(false));
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
  ASSERT_EQ(reportFailure("Acme"), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));

  // Also when the next report is rewritten in place.
  writeFile("QUOBEX.TXT", oldReport);
  ASSERT_TRUE(killWhileSyncing(false));
  ASSERT_EQ(link("QUOBEX.TXT", "SECOND.TXT"), 0);
  EXPECT_EQ(entries().size(), 3u);
  ASSERT_EQ(reportFailure("Acme"), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"QUOBEX.TXT", "SECOND.TXT"}));
  EXPECT_EQ(fileBytes("SECOND.TXT"), testing::expectedStartReport("Acme"));
}

// A temporary file that a running process still writes is not taken for a
// stale one; names not of the program's own pattern are never touched.
TEST_F(ReportFileTest, TemporaryFilesInUseOrNotOursAreLeftAlone) {
  const std::vector<std::string> kept = {".QUOBEX.TXT.0badc0de", ".QUOBEX.TXT.0BADC0DE",
                                         ".QUOBEX.TXT.notours", ".OTHER.TXT.0badc0de"};
  for (const std::string& name : kept) writeFile(name, "partial");
  writeFile(".QUOBEX.TXT.1badc0de", "stale");
  const int held = ::open(".QUOBEX.TXT.0badc0de", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_EQ(reportFailure("Acme"), 0);
  std::vector<std::string> expected = kept;
  expected.push_back("QUOBEX.TXT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
  close(held);
  ASSERT_EQ(reportFailure("Acme"), 0);
  expected.erase(std::find(expected.begin(), expected.end(), ".QUOBEX.TXT.0badc0de"));
  EXPECT_EQ(entries(), expected);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));
}

// Killed the instant its new report has a name, the program leaves a whole
// report: a new one is named QUOBEX.TXT at once, nothing else. One that was
// to replace an old report has a temporary name until the rename; that
// temporary is the next report's to remove.
TEST_F(ReportFileTest, KilledOnceTheNewReportIsNamed) {
  ASSERT_TRUE(killWhile(Stall::Named, true));
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));

  writeFile("QUOBEX.TXT", oldReport);
  ASSERT_TRUE(killWhile(Stall::Named, true));
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
  ASSERT_EQ(reportFailure("Acme"), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
}

// Another program's cleaning of stale temporaries, run at the worst moment of
// this one's writing: a temporary being written is never taken for a stale
// one, so the report is written and nothing is left beside it.
int cleanerRuns = 0;

void cleanAsAnotherProgram() {
  ++cleanerRuns;
  const int directory = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  removeStaleTemporaries(directory, "QUOBEX.TXT");
  ::close(directory);
}

TEST_F(ReportFileTest, CleanerAtTheWorstMomentTakesNoLiveTemporary) {
  struct Case {
    const char* what;
    bool unnamedFiles;
    bool oldReport;
    Call cleanBefore;  // Linkat, Renameat, or Fsync (the lock of a named temporary)
  };
  const Case cases[] = {
      {"a named temporary, before its lock", false, true, Call::Fsync},
      {"a named temporary, before its rename", false, true, Call::Renameat},
      {"an unnamed file named, before its rename", true, true, Call::Renameat},
      {"a new report, before it is named", true, false, Call::Linkat},
  };
  static Call cleanBefore = Call::Fsync;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : entries()) fs::remove(directory / name);
    if (c.oldReport) writeFile("QUOBEX.TXT", oldReport);
    cleanerRuns = 0;
    cleanBefore = c.cleanBefore;
    int failure = -1;
    {
      sys::SystemCallsOverride racing;
      if (!c.unnamedFiles) racing.calls().openat = openatWithoutUnnamedFiles;
      racing.calls().flock = [](int fd, int operation) {
        if (cleanBefore == Call::Fsync && cleanerRuns == 0) cleanAsAnotherProgram();
        return machine().flock(fd, operation);
      };
      racing.calls().renameat = [](int fromDirectory, const char* from, int toDirectory,
                                   const char* to) {
        if (cleanBefore == Call::Renameat) cleanAsAnotherProgram();
        return machine().renameat(fromDirectory, from, toDirectory, to);
      };
      racing.calls().linkat = [](int fromDirectory, const char* from, int toDirectory,
                                 const char* to, int flags) {
        if (cleanBefore == Call::Linkat) cleanAsAnotherProgram();
        return machine().linkat(fromDirectory, from, toDirectory, to, flags);
      };
      failure = reportFailure("Acme");
    }
    EXPECT_GT(cleanerRuns, 0);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(fileBytes("QUOBEX.TXT"), testing::expectedStartReport("Acme"));
    EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  }
}

// Rewritten in place, a report whose old bytes cannot be put back after the
// writing failed says so, with a failure of its own: not the failure that
// promises the old report intact. Only the part the new report covers of a
// large file is kept, and a sync failing once the rest is cut off loses it.
TEST_F(ReportFileTest, OldBytesThatCannotBePutBackAreToldApart) {
  struct Case {
    const char* what;
    off_t oldSize;  // 0: the old report alone
    std::vector<Fault> faults;
  };
  constexpr off_t kLarge = 4 << 20;
  const Case cases[] = {
      {"the disk fills half way, and stays full",
       0,
       {{Call::Pwrite, 0}, {Call::Pwrite, ENOSPC, 1, -1}}},
      {"every sync fails", 0, {{Call::Fsync, EIO, 0, -1}}},
      {"cutting fails, then so does every sync",
       0,
       {{Call::Ftruncate, EIO}, {Call::Fsync, EIO, 0, -1}}},
      {"large: the disk fills half way, and stays full",
       kLarge,
       {{Call::Pwrite, 0}, {Call::Pwrite, ENOSPC, 1, -1}}},
      {"large: the sync after the cut fails", kLarge, {{Call::Fsync, EIO, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : entries()) fs::remove(directory / name);
    writeFile("QUOBEX.TXT", oldReport);
    if (c.oldSize > 0) fs::resize_file("QUOBEX.TXT", c.oldSize);
    ASSERT_EQ(link("QUOBEX.TXT", "SECOND.TXT"), 0);
    const ino_t inode = inodeOf("QUOBEX.TXT");
    int failure = -1;
    {
      FaultyCalls faulty(c.faults);
      failure = reportFailure("Acme");
    }
    EXPECT_EQ(failure, 77);
    EXPECT_EQ(inodeOf("QUOBEX.TXT"), inode);
    EXPECT_EQ(entries(), (std::vector<std::string>{"QUOBEX.TXT", "SECOND.TXT"}));
  }
}

}  // namespace
}  // namespace quobex
