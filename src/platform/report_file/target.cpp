#include "platform/report_file/target.h"

#include "platform/report_file/io.h"
#include "platform/system/write_all.h"

namespace quobex {

namespace {

constexpr int kStandardOutput = 1;

class StandardOutputHandle final : public ReportFileHandle {
 public:
  DeviceStatus cut() override { return {}; }

  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    if (const int error = writeAll(kStandardOutput, bytes)) return systemFailure(error);
    return {};
  }

  DeviceStatus commit() override { return {}; }
  void abandon() noexcept override {}
};

}  // namespace

NamedReportFile::NamedReportFile(FileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {}

// A relative path lies in the current directory as QUOBEX.TXT does: one
// that cannot be read fails the same way.
DeviceStatus NamedReportFile::currentDirectory(std::string& directory) {
  if (path_.empty() || path_.front() != '/') {
    if (const DeviceStatus status = files_.currentDirectory(directory); !status.ok()) return status;
  }
  directory.assign(1, '/');
  return {};
}

FileOpening NamedReportFile::open(const std::string&) {
  if (!path_.empty() && path_.front() == '/') return files_.open(path_);
  std::string directory;
  if (const DeviceStatus status = files_.currentDirectory(directory); !status.ok()) {
    return {nullptr, status};
  }
  if (directory.empty() || directory.back() != '/') directory += '/';
  return files_.open(directory + path_);
}

DeviceStatus StandardOutputReport::currentDirectory(std::string& directory) {
  directory.assign(1, '/');
  return {};
}

FileOpening StandardOutputReport::open(const std::string&) {
  return {std::make_unique<StandardOutputHandle>(), {}};
}

}  // namespace quobex
