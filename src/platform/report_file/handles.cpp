#include "platform/report_file/handles.h"

#include <fcntl.h>

#include <cerrno>
#include <new>
#include <utility>

#include "platform/report_file/temporary.h"
#include "platform/system/system_calls.h"

namespace quobex {

namespace {

// A device or a FIFO, written where it is.
class InPlaceDevice final : public ReportFileHandle {
 public:
  explicit InPlaceDevice(Descriptor fd) : fd_(std::move(fd)) {}
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeBytes(fd_.get(), bytes);
  }
  DeviceStatus commit() override { return closeDescriptor(fd_); }
  void abandon() noexcept override { fd_.reset(); }

 private:
  Descriptor fd_;
};

// The new content in a file of its own beside the old one, put in the old
// one's place by a rename only when complete.
class ReplacementFile final : public ReportFileHandle {
 public:
  ReplacementFile(Descriptor directory, std::string name, Descriptor fd, std::string temporary)
      : directory_(std::move(directory)),
        name_(std::move(name)),
        fd_(std::move(fd)),
        temporary_(std::move(temporary)) {}
  ~ReplacementFile() override { abandon(); }
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeBytes(fd_.get(), bytes);
  }
  DeviceStatus commit() override {
    DeviceStatus status = syncFile(fd_.get());
    if (status.ok() && temporary_.empty()) {
      status = nameTemporary(directory_.get(), name_, fd_.get(), temporary_);
    }
    if (status.ok()) {
      status = closeDescriptor(fd_);
    }
    if (status.ok() &&
        sys::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0) {
      status = systemFailure(errno);
    }
    if (status.ok()) temporary_.clear();
    abandon();
    return status;
  }
  void abandon() noexcept override {
    fd_.reset();
    if (!temporary_.empty()) sys::unlinkat(directory_.get(), temporary_.c_str(), 0);
    temporary_.clear();
  }

 private:
  Descriptor directory_;
  std::string name_;
  Descriptor fd_;
  std::string temporary_;  // empty while the file has no name
};

// The file itself rewritten at the commit, its old content kept in memory
// and put back when the rewrite fails.
class RewrittenFile final : public ReportFileHandle {
 public:
  RewrittenFile(Descriptor fd, std::string old, bool whole)
      : fd_(std::move(fd)), old_(std::move(old)), whole_(whole) {}
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    try {
      content_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } catch (const std::bad_alloc&) {
      return DeviceCondition::OutOfMemory;
    }
    return {};
  }
  DeviceStatus commit() override {
    DeviceStatus status = {};
    if (whole_) {
      status = rewrite(content_);
      if (!status.ok()) rewrite(old_);
    } else {
      status = rewriteStart();
    }
    const DeviceStatus closed = closeDescriptor(fd_);
    return status.ok() ? closed : status;
  }
  void abandon() noexcept override { fd_.reset(); }

 private:
  // Room for `length` bytes taken first, so a full disk is found before a
  // byte is changed; skipped where the file system cannot.
  DeviceStatus reserve(off_t length) {
    while (length > 0 && sys::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, 0, length) != 0) {
      if (errno == EINTR) continue;
      if (errno == EOPNOTSUPP || errno == ENOSYS) break;
      return systemFailure(errno);
    }
    return {};
  }

  // Makes the file hold exactly `content`.
  DeviceStatus rewrite(const std::string& content) {
    const auto length = static_cast<off_t>(content.size());
    if (DeviceStatus status = reserve(length); !status.ok()) return status;
    if (DeviceStatus status = writeBytes(fd_.get(), bytesOf(content), 0); !status.ok()) {
      return status;
    }
    if (sys::ftruncate(fd_.get(), length) != 0) return systemFailure(errno);
    return syncFile(fd_.get());
  }

  // Where only the start of a larger old file is kept: the new content is
  // written over that start and synced before the rest is cut off, so a
  // failure up to the cut is mended by writing the start back. Only a sync
  // failing after the cut cannot give the old file back.
  DeviceStatus rewriteStart() {
    if (content_.size() > old_.size()) return DeviceCondition::OutOfMemory;
    const auto length = static_cast<off_t>(content_.size());
    DeviceStatus status = reserve(length);
    if (status.ok()) status = writeBytes(fd_.get(), bytesOf(content_), 0);
    if (status.ok()) status = syncFile(fd_.get());
    if (status.ok() && sys::ftruncate(fd_.get(), length) != 0) status = systemFailure(errno);
    if (!status.ok()) {
      writeBytes(fd_.get(), bytesOf(old_).first(content_.size()), 0);
      syncFile(fd_.get());
      return status;
    }
    return syncFile(fd_.get());
  }

  Descriptor fd_;
  std::string old_;
  bool whole_;
  std::string content_;
};

}  // namespace

std::unique_ptr<ReportFileHandle> makeDeviceWriter(Descriptor fd) {
  return std::make_unique<InPlaceDevice>(std::move(fd));
}

std::unique_ptr<ReportFileHandle> makeReplacement(Descriptor directory, std::string name,
                                                  Descriptor fd, std::string temporary) {
  return std::make_unique<ReplacementFile>(std::move(directory), std::move(name), std::move(fd),
                                           std::move(temporary));
}

std::unique_ptr<ReportFileHandle> makeRewrite(Descriptor fd, std::string old, bool whole) {
  return std::make_unique<RewrittenFile>(std::move(fd), std::move(old), whole);
}

}  // namespace quobex
