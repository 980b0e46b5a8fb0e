// The machine behind an output channel: printer ports and report files. The
// channel logic talks only to these interfaces; the real ones live in
// src/platform, in-memory ones in the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quobex {

// The line width of a channel whose lines have no limit (a file).
inline constexpr std::uint8_t kUnlimitedWidth = 255;

// How a device operation ended, in the program's own terms: the printer's
// conditions, and what the operating system reported about a printer or a
// file (the machine layer turns its error numbers into these).
enum class DeviceCondition {
  Ok,
  // The printer and its spooler.
  NoPrinter,       // no printer there, or it takes no jobs
  PrinterStopped,  // the printer is not ready
  OutOfPaper,
  WriteFault,  // the printer refused or lost the output
  // The operating system.
  Locked,            // a sharing or lock violation: the file or device is busy
  WriteProtected,    // the medium or its file system is read-only
  InvalidUnit,       // no device behind the name
  NoMedium,          // not ready: no medium in the drive
  UnknownMedium,     // a medium the drive cannot read
  MediumFault,       // any other input or output error of the device
  DiskFull,          // no room left for the bytes, or for a new file
  PathNotFound,      // a directory on the way is missing or not a directory
  NameTooLong,       // the path, or a name in it, is longer than the system takes
  AccessDenied,      // no permission, or a directory where the file should be
  NoFreeHandle,      // no file descriptor left
  OutOfMemory,       // the system had no memory for the operation
  OtherSystemError,  // any other error the system reported
  // A file rewritten in place: the writing failed and the old content could
  // not be put back either.
  OldContentLost,
};

struct DeviceStatus {
  constexpr DeviceStatus(DeviceCondition condition = DeviceCondition::Ok) : condition(condition) {}
  DeviceCondition condition;

  bool ok() const { return condition == DeviceCondition::Ok; }
};

// An open printer: every byte is handed over as it comes. Destroying a
// handle that was not closed closes it quietly.
class PrinterHandle {
 public:
  virtual ~PrinterHandle() = default;
  virtual DeviceStatus writeByte(std::uint8_t byte) = 0;
  // Ends the output; reports what became of it.
  virtual DeviceStatus close() = 0;
};

struct PrinterOpening {
  std::unique_ptr<PrinterHandle> handle;  // null unless status is ok
  DeviceStatus status;
};

// The printers LPT1 to LPT3.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual PrinterOpening open(int printerNumber) = 0;
};

// An open report file, handed the report block by block. What becomes of
// the previous content is the handle's to say: a file on disk keeps it until
// `commit` succeeds, and `abandon`, a failed `commit` (but one that reports
// the old content lost) or the handle destroyed without a commit leave it as
// it was; a device, a FIFO or a descriptor such as standard output receives
// each block as it is written, and what was written stays.
class ReportFileHandle {
 public:
  virtual ~ReportFileHandle() = default;
  // Called before the first block: from here on the file's content is to be
  // exactly the blocks written. A handle that keeps the old content until
  // the commit, or writes where it is, has nothing to do here.
  virtual DeviceStatus cut() = 0;
  virtual DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) = 0;
  // Makes the written bytes the file's content and closes the file.
  virtual DeviceStatus commit() = 0;
  // Closes the file without a commit.
  virtual void abandon() noexcept = 0;
};

struct FileOpening {
  std::unique_ptr<ReportFileHandle> handle;  // null unless status is ok
  DeviceStatus status;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The current directory, as an absolute path.
  virtual DeviceStatus currentDirectory(std::string& directory) = 0;
  // Opens the file for writing, creating it when missing.
  virtual FileOpening open(const std::string& path) = 0;
};

}  // namespace quobex
