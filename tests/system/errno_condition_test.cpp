// What the user is told when the system refuses the report file with an
// error number: the failure shown when the file cannot be opened and when
// it cannot be written, one error of each kind the failures tell apart.
// Either way the old report stays as it was.
#include "platform/system/errno_condition.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/failure.h"
#include "platform/system/system_calls.h"
#include "support/file_bytes.h"
#include "support/report_file_fixture.h"

namespace quobex {
namespace {

using testing::fileBytes;
using testing::reportFailure;
using testing::ReportFileTest;
using testing::writeFile;

int refusal = 0;  // the error number the refused calls fail with

// A system call that fails with the refusal.
template <typename Result, typename... Arguments>
Result refused(Arguments...) {
  errno = refusal;
  return -1;
}

// Writes the report over the old one with every opening of a file, or every
// write, failing with the error; the failure shown, by its number and text.
std::string failureShown(int error, bool opening) {
  refusal = error;
  sys::SystemCallsOverride seam;
  if (opening) {
    seam.calls().open = refused<int, const char*, int, mode_t>;
    seam.calls().openat = refused<int, int, const char*, int, mode_t>;
  } else {
    seam.calls().write = refused<ssize_t, int, const void*, size_t>;
    seam.calls().pwrite = refused<ssize_t, int, const void*, size_t, off_t>;
  }
  const int number = reportFailure("Acme");
  return std::to_string(number) + " " + std::string(failureText(number));
}

TEST_F(ReportFileTest, AnErrorNumberIsShownAsItsFailure) {
  struct Case {
    int error;
    const char* opening;
    const char* writing;
  };
  const Case cases[] = {
      {ENOENT, "76 Path not found", "75 Path/File access error"},
      {ENAMETOOLONG, "64 Bad file name", "75 Path/File access error"},
      {EACCES, "75 Path/File access error", "75 Path/File access error"},
      {EMFILE, "67 Too many files", "75 Path/File access error"},
      {ENOSPC, "67 Too many files", "61 Disk full"},
      {EROFS, "70 Permission denied", "70 Permission denied"},
      {ETXTBSY, "70 Permission denied", "70 Permission denied"},
      {EIO, "57 Device I/O error", "57 Device I/O error"},
      {ENOMEDIUM, "71 Disk not ready", "71 Disk not ready"},
      {EMEDIUMTYPE, "72 Disk-media error", "72 Disk-media error"},
      {ENXIO, "68 Device unavailable", "68 Device unavailable"},
      {ENOMEM, "7 Out of memory", "75 Path/File access error"},
      {EINVAL, "67 Too many files", "75 Path/File access error"},  // any other error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("errno ") + std::to_string(c.error));
    writeFile("QUOBEX.TXT", oldReport);
    EXPECT_EQ(failureShown(c.error, true), c.opening);
    EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
    EXPECT_EQ(failureShown(c.error, false), c.writing);
    EXPECT_EQ(fileBytes("QUOBEX.TXT"), oldReport);
    EXPECT_EQ(entries(), std::vector<std::string>{"QUOBEX.TXT"});
  }
}

}  // namespace
}  // namespace quobex
