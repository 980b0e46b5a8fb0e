#include "console/device_failure.h"

#include <array>
#include <cerrno>

#include "console/failure.h"

namespace quobex {

namespace {

using namespace failure;

// One row per report a device can give; rows are tried from the top. The
// columns are the phases in the order of DevicePhase. A system error row
// matches its errno value; the other rows match their condition alone.
struct FailureRow {
  DeviceCondition condition;
  int systemError;
  std::array<int, 4> failureInPhase;  // open printer, printer output, open file, file output
};

constexpr DeviceCondition kSystem = DeviceCondition::SystemError;

constexpr std::array<FailureRow, 28> kFailureTable{{
    // Sharing and lock violations, write-protected media.
    {kSystem,
     ETXTBSY,
     {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {kSystem, EBUSY, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {kSystem, EAGAIN, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {kSystem, EROFS, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    // Invalid unit.
    {kSystem,
     ENXIO,
     {kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable}},
    {kSystem,
     ENODEV,
     {kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable}},
    // The printer's own conditions.
    {DeviceCondition::NoPrinter,
     0,
     {kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable}},
    {DeviceCondition::OutOfPaper, 0, {kOutOfPaper, kOutOfPaper, kOutOfPaper, kOutOfPaper}},
    {DeviceCondition::WriteFault, 0, {kDeviceFault, kDeviceFault, kDeviceFault, kDeviceFault}},
    {DeviceCondition::PrinterStopped,
     0,
     {kDeviceTimeout, kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}},
    // Medium errors: no medium in the drive, one it cannot read, any other.
    {kSystem, ENOMEDIUM, {kDeviceTimeout, kDeviceTimeout, kDiskNotReady, kDiskNotReady}},
    {kSystem, EMEDIUMTYPE, {kDeviceIoError, kDeviceIoError, kDiskMediaError, kDiskMediaError}},
    {kSystem, EIO, {kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError}},
    // Full disk: a short write, or a creation refused for want of space.
    {DeviceCondition::ShortWrite,
     0,
     {kDeviceUnavailable, kDeviceUnavailable, kDiskFull, kDiskFull}},
    {kSystem, ENOSPC, {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kDiskFull}},
    {kSystem, EDQUOT, {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kDiskFull}},
    {kSystem, EFBIG, {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kDiskFull}},
    // Path and access.
    {kSystem,
     ENOENT,
     {kDeviceUnavailable, kDeviceUnavailable, kPathNotFound, kPathFileAccessError}},
    {kSystem,
     ENOTDIR,
     {kDeviceUnavailable, kDeviceUnavailable, kPathNotFound, kPathFileAccessError}},
    {kSystem, ELOOP, {kDeviceUnavailable, kDeviceUnavailable, kPathNotFound, kPathFileAccessError}},
    {kSystem,
     ENAMETOOLONG,
     {kDeviceUnavailable, kDeviceUnavailable, kBadFileName, kPathFileAccessError}},
    {kSystem,
     EACCES,
     {kDeviceUnavailable, kDeviceUnavailable, kPathFileAccessError, kPathFileAccessError}},
    {kSystem,
     EPERM,
     {kDeviceUnavailable, kDeviceUnavailable, kPathFileAccessError, kPathFileAccessError}},
    {kSystem,
     EISDIR,
     {kDeviceUnavailable, kDeviceUnavailable, kPathFileAccessError, kPathFileAccessError}},
    // No handle free when opening a file. A printer that cannot be opened or
    // written without a device error is unavailable; a file that cannot be
    // written or closed without one is an access error.
    {kSystem,
     EMFILE,
     {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kPathFileAccessError}},
    {kSystem,
     ENFILE,
     {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kPathFileAccessError}},
    {kSystem, ENOMEM, {kDeviceUnavailable, kDeviceUnavailable, kOutOfMemory, kPathFileAccessError}},
    // Anything else reported by the system.
    {kSystem, 0, {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kPathFileAccessError}},
}};

bool rowMatches(const FailureRow& row, DeviceStatus status) {
  if (row.condition != status.condition) return false;
  return row.condition != kSystem || row.systemError == 0 || row.systemError == status.systemError;
}

}  // namespace

int failureForDevice(DeviceStatus status, DevicePhase phase) {
  for (const FailureRow& row : kFailureTable) {
    if (rowMatches(row, status)) return row.failureInPhase[static_cast<int>(phase)];
  }
  return kDeviceIoError;
}

}  // namespace quobex
