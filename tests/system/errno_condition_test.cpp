// The system's error numbers as the program reports them: each through its
// device condition to the numbered failure of the operation it struck.
#include "platform/system/errno_condition.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/device_failure.h"

namespace quobex {
namespace {

struct Case {
  int error;
  DevicePhase phase;
  int failure;
};

constexpr DevicePhase kOpenPrinter = DevicePhase::OpenPrinter;
constexpr DevicePhase kPrinterOutput = DevicePhase::PrinterOutput;
constexpr DevicePhase kOpenFile = DevicePhase::OpenFile;
constexpr DevicePhase kFileOutput = DevicePhase::FileOutput;

TEST(ErrnoConditionTest, SystemErrorsBecomeTheirFailures) {
  const Case cases[] = {
      // A printer that cannot be opened or written without a device error
      // is unavailable.
      {EACCES, kOpenPrinter, 68},
      {EMFILE, kOpenPrinter, 68},
      {ENOMEM, kOpenPrinter, 68},
      {EMFILE, kPrinterOutput, 68},
      {EIO, kPrinterOutput, 57},
      {ENOMEDIUM, kPrinterOutput, 24},
      {ENXIO, kOpenPrinter, 68},
      {ENODEV, kPrinterOutput, 68},
      {EBUSY, kOpenPrinter, 70},
      // Opening or creating a file.
      {ENOENT, kOpenFile, 76},
      {ENOTDIR, kOpenFile, 76},
      {ELOOP, kOpenFile, 76},
      {ENAMETOOLONG, kOpenFile, 64},
      {EACCES, kOpenFile, 75},
      {EPERM, kOpenFile, 75},
      {EISDIR, kOpenFile, 75},
      {EMFILE, kOpenFile, 67},
      {ENFILE, kOpenFile, 67},
      {ENOSPC, kOpenFile, 67},
      {EDQUOT, kOpenFile, 67},
      {ENOMEM, kOpenFile, 7},
      {EROFS, kOpenFile, 70},
      {ETXTBSY, kOpenFile, 70},
      {EAGAIN, kOpenFile, 70},
      {EIO, kOpenFile, 57},
      {ENOMEDIUM, kOpenFile, 71},
      {EMEDIUMTYPE, kOpenFile, 72},
      {EINVAL, kOpenFile, 67},
      // Writing out and closing a file.
      {ENOENT, kFileOutput, 75},
      {ENOTDIR, kFileOutput, 75},
      {ELOOP, kFileOutput, 75},
      {ENAMETOOLONG, kFileOutput, 75},
      {EMFILE, kFileOutput, 75},
      {ENOMEM, kFileOutput, 75},
      {EINVAL, kFileOutput, 75},
      {EACCES, kFileOutput, 75},
      {ETXTBSY, kFileOutput, 70},
      {EROFS, kFileOutput, 70},
      {EIO, kFileOutput, 57},
      {ENOMEDIUM, kFileOutput, 71},
      {EMEDIUMTYPE, kFileOutput, 72},
      {ENOSPC, kFileOutput, 61},
      {EDQUOT, kFileOutput, 61},
      {EFBIG, kFileOutput, 61},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureForDevice(conditionOfErrno(c.error), c.phase), c.failure)
        << "errno " << c.error << " in phase " << static_cast<int>(c.phase);
  }
}

}  // namespace
}  // namespace quobex
