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
// one's place by a rename only when complete; a new report is given its name
// at once. The file stays locked until it is in place: a second descriptor
// holds the lock while the one written is closed, so a report takes its
// place only once its close has said all went well, and no name of it
// exists unlocked for a cleaner to take.
class ReplacementFile final : public ReportFileHandle {
 public:
  ReplacementFile(Descriptor directory, std::string name, Descriptor fd, std::string temporary,
                  bool replacing)
      : directory_(std::move(directory)),
        name_(std::move(name)),
        fd_(std::move(fd)),
        temporary_(std::move(temporary)),
        replacing_(replacing) {}
  ~ReplacementFile() override { abandon(); }
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeBytes(fd_.get(), bytes);
  }
  DeviceStatus commit() override {
    DeviceStatus status = syncFile(fd_.get());
    Descriptor lockHolder;
    if (status.ok()) status = duplicate(fd_, lockHolder);
    if (status.ok()) status = closeDescriptor(fd_);
    if (status.ok()) status = putInPlace(lockHolder.get());
    if (status.ok()) temporary_.clear();
    abandon();
    return status;
  }
  // The temporary name goes before the descriptors: it is never left
  // unlocked.
  void abandon() noexcept override {
    if (!temporary_.empty()) sys::unlinkat(directory_.get(), temporary_.c_str(), 0);
    temporary_.clear();
    fd_.reset();
  }

 private:
  static DeviceStatus duplicate(const Descriptor& fd, Descriptor& copy) {
    copy = Descriptor(sys::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    return copy.valid() ? DeviceStatus{} : systemFailure(errno);
  }

  DeviceStatus putInPlace(int fd) {
    if (temporary_.empty() && !replacing_) {
      const int error = linkFile(directory_.get(), fd, name_);
      // Another program made the report meanwhile: this one replaces it.
      if (error != EEXIST) return error == 0 ? DeviceStatus{} : systemFailure(error);
    }
    if (temporary_.empty()) {
      if (DeviceStatus status = nameTemporary(directory_.get(), name_, fd, temporary_);
          !status.ok()) {
        return status;
      }
    }
    if (sys::renameat(directory_.get(), temporary_.c_str(), directory_.get(), name_.c_str()) != 0) {
      return systemFailure(errno);
    }
    return {};
  }

  Descriptor directory_;
  std::string name_;
  Descriptor fd_;
  std::string temporary_;  // empty while the file has no name
  bool replacing_;         // an old report is there to be replaced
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
    DeviceStatus status = whole_ ? rewriteWhole() : rewriteStart();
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

  // The new content, or the old one put back when that fails; a failure to
  // put it back too is one of its own.
  DeviceStatus rewriteWhole() {
    const DeviceStatus status = rewrite(content_);
    if (status.ok() || rewrite(old_).ok()) return status;
    return DeviceCondition::OldContentLost;
  }

  // Where only the start of a larger old file is kept: the new content is
  // written over that start and synced before the rest is cut off, so a
  // failure up to the cut is mended by writing the start back. A sync
  // failing after the cut, or a start that cannot be written back, leaves
  // the old file lost.
  DeviceStatus rewriteStart() {
    if (content_.size() > old_.size()) return DeviceCondition::OutOfMemory;
    const auto length = static_cast<off_t>(content_.size());
    DeviceStatus status = reserve(length);
    if (status.ok()) status = writeBytes(fd_.get(), bytesOf(content_), 0);
    if (status.ok()) status = syncFile(fd_.get());
    if (status.ok() && sys::ftruncate(fd_.get(), length) != 0) status = systemFailure(errno);
    if (!status.ok()) {
      const bool putBack = writeBytes(fd_.get(), bytesOf(old_).first(content_.size()), 0).ok() &&
                           syncFile(fd_.get()).ok();
      return putBack ? status : DeviceCondition::OldContentLost;
    }
    if (!syncFile(fd_.get()).ok()) return DeviceCondition::OldContentLost;
    return {};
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
                                                  Descriptor fd, std::string temporary,
                                                  bool replacing) {
  return std::make_unique<ReplacementFile>(std::move(directory), std::move(name), std::move(fd),
                                           std::move(temporary), replacing);
}

std::unique_ptr<ReportFileHandle> makeRewrite(Descriptor fd, std::string old, bool whole) {
  return std::make_unique<RewrittenFile>(std::move(fd), std::move(old), whole);
}

}  // namespace quobex
