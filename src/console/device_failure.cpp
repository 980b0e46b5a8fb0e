#include "console/device_failure.h"

#include <array>

#include "console/failure.h"

namespace quobex {

namespace {

using namespace failure;

// One row per condition a device can report. The columns are the phases in
// the order of DevicePhase.
struct FailureRow {
  DeviceCondition condition;
  std::array<int, 4> failureInPhase;  // open printer, printer output, open file, file output
};

using C = DeviceCondition;

constexpr std::array<FailureRow, 19> kFailureTable{{
    // Sharing and lock violations, write-protected media.
    {C::Locked, {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {C::WriteProtected,
     {kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied}},
    {C::InvalidUnit,
     {kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable}},
    // The printer's own conditions.
    {C::NoPrinter,
     {kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable}},
    {C::OutOfPaper, {kOutOfPaper, kOutOfPaper, kOutOfPaper, kOutOfPaper}},
    {C::WriteFault, {kDeviceFault, kDeviceFault, kDeviceFault, kDeviceFault}},
    {C::PrinterStopped, {kDeviceTimeout, kDeviceTimeout, kDeviceTimeout, kDeviceTimeout}},
    // Medium errors: no medium in the drive, one it cannot read, any other.
    {C::NoMedium, {kDeviceTimeout, kDeviceTimeout, kDiskNotReady, kDiskNotReady}},
    {C::UnknownMedium, {kDeviceIoError, kDeviceIoError, kDiskMediaError, kDiskMediaError}},
    {C::MediumFault, {kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError}},
    // Full disk: bytes that found no room, or a creation refused for want
    // of it.
    {C::DiskFull, {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kDiskFull}},
    // Path and access.
    {C::PathNotFound,
     {kDeviceUnavailable, kDeviceUnavailable, kPathNotFound, kPathFileAccessError}},
    {C::NameTooLong, {kDeviceUnavailable, kDeviceUnavailable, kBadFileName, kPathFileAccessError}},
    {C::AccessDenied,
     {kDeviceUnavailable, kDeviceUnavailable, kPathFileAccessError, kPathFileAccessError}},
    // No handle free when opening a file. A printer that cannot be opened or
    // written without a device error is unavailable; a file that cannot be
    // written or closed without one is an access error.
    {C::NoFreeHandle,
     {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kPathFileAccessError}},
    {C::OutOfMemory, {kDeviceUnavailable, kDeviceUnavailable, kOutOfMemory, kPathFileAccessError}},
    {C::OtherSystemError,
     {kDeviceUnavailable, kDeviceUnavailable, kTooManyFiles, kPathFileAccessError}},
    // A report rewritten in place that could not be given its old bytes
    // back.
    {C::OldContentLost,
     {kDeviceIoError, kDeviceIoError, kOldReportNotRestored, kOldReportNotRestored}},
    // A device that claims success while failing.
    {C::Ok, {kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError}},
}};

}  // namespace

int failureForDevice(DeviceStatus status, DevicePhase phase) {
  for (const FailureRow& row : kFailureTable) {
    if (row.condition == status.condition) return row.failureInPhase[static_cast<int>(phase)];
  }
  return kDeviceIoError;
}

}  // namespace quobex
