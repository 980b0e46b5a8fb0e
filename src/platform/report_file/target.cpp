#include "platform/report_file/target.h"

#include <fcntl.h>

#include <array>
#include <cerrno>

#include "platform/report_file/io.h"
#include "platform/report_file/located_file.h"
#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"

namespace quobex {

namespace {

class DescriptorHandle final : public ReportFileHandle {
 public:
  explicit DescriptorHandle(int fd) : fd_(fd) {}
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    if (const int error = writeAll(fd_, bytes)) return systemFailure(error);
    return {};
  }
  // The descriptor is the caller's: it stays open.
  DeviceStatus commit() override { return {}; }
  void abandon() noexcept override {}

 private:
  int fd_;
};

// A descriptor number: decimal digits only, as the kernel names them.
int descriptorNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The descriptor a path names, as a report target: one this program was
// given, open for writing. One it made itself (every one of those is closed
// on exec) is not there for the user, as one not open: the path names
// nothing.
FileOpening openNamedDescriptor(int fd) {
  const int status = sys::fcntl(fd, F_GETFD);
  const int flags = sys::fcntl(fd, F_GETFL);
  if (status < 0 || flags < 0 || (status & FD_CLOEXEC) != 0) {
    return {nullptr, systemFailure(ENOENT)};
  }
  if ((flags & O_ACCMODE) == O_RDONLY) return {nullptr, systemFailure(EACCES)};
  return {std::make_unique<DescriptorHandle>(fd), {}};
}

}  // namespace

int descriptorNamedBy(std::string_view path) {
  constexpr std::array<std::string_view, 3> kStandard = {"/dev/stdin", "/dev/stdout",
                                                         "/dev/stderr"};
  for (std::size_t fd = 0; fd < kStandard.size(); ++fd) {
    if (path == kStandard[fd]) return static_cast<int>(fd);
  }
  for (const std::string_view directory : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.starts_with(directory)) return descriptorNumber(path.substr(directory.size()));
  }
  return -1;
}

NamedReportFile::NamedReportFile(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

// A relative path lies in the current directory as QUOBEX.TXT does: one
// that cannot be read fails the same way.
DeviceStatus NamedReportFile::currentDirectory(std::string& directory) {
  const bool absolute = !path_.empty() && path_.front() == '/';
  const std::size_t slash = path_.find_last_of('/');
  directory.clear();
  if (!absolute) {
    if (const DeviceStatus status = files_.currentDirectory(directory); !status.ok()) {
      return status;
    }
  }
  if (slash == std::string::npos) return {};
  if (!directory.empty() && directory.back() != '/') directory += '/';
  directory += path_.substr(0, slash);
  if (directory.empty()) directory.assign(1, '/');
  return {};
}

FileOpening NamedReportFile::open(const std::string&) {
  if (const int fd = descriptorNamedBy(path_); fd >= 0) return openNamedDescriptor(fd);
  std::string directory;
  if (const DeviceStatus status = currentDirectory(directory); !status.ok()) {
    return {nullptr, status};
  }
  if (directory.empty() || directory.back() != '/') directory += '/';
  return files_.open(directory + splitPath(path_).name);
}

DeviceStatus DescriptorReport::currentDirectory(std::string& directory) {
  directory.assign(1, '/');
  return {};
}

FileOpening DescriptorReport::open(const std::string&) {
  return {std::make_unique<DescriptorHandle>(fd_), {}};
}

}  // namespace quobex
