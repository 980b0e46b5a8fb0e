#include "platform/report_file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace quobex {

namespace {

constexpr int kMaximumLinks = 40;

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following symbolic links; `found` tells
// whether it exists, and `info` holds its status when it does.
struct Target {
  std::string path;
  bool found = false;
  struct stat info {};
};

DeviceStatus resolveTarget(const std::string& path, Target& target) {
  target.path = path;
  for (int hop = 0; hop <= kMaximumLinks; ++hop) {
    if (lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) return DeviceStatus::fromErrno(errno);
      target.found = false;
      return {};
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.found = true;
      return {};
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = readlink(target.path.c_str(), link.data(), PATH_MAX);
    if (length < 0) return DeviceStatus::fromErrno(errno);
    std::string next(link.data(), static_cast<std::size_t>(length));
    if (next.front() != '/') next = directoryOf(target.path) + "/" + next;
    target.path = next;
  }
  return DeviceStatus::fromErrno(ELOOP);
}

// Writes all of the bytes; a disk that fills up part way is a short write.
DeviceStatus writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == ENOSPC || errno == EDQUOT))
      return {DeviceCondition::ShortWrite, 0};
    if (written < 0) return DeviceStatus::fromErrno(errno);
    if (written == 0) return {DeviceCondition::ShortWrite, 0};
    done += static_cast<std::size_t>(written);
  }
  return {};
}

DeviceStatus closeStatus(int fd) {
  if (close(fd) != 0 && errno != EINTR) return DeviceStatus::fromErrno(errno);
  return {};
}

// A device or a FIFO, written where it is.
class InPlaceFile final : public ReportFileHandle {
 public:
  explicit InPlaceFile(int fd) : fd_(fd) {}
  ~InPlaceFile() override { abandon(); }
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeAll(fd_, bytes);
  }
  DeviceStatus commit() override {
    const int fd = fd_;
    fd_ = -1;
    return closeStatus(fd);
  }
  void abandon() noexcept override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The new content of a regular file, in a temporary file beside it until
// the commit renames it over the file.
class ReplacementFile final : public ReportFileHandle {
 public:
  ReplacementFile(int fd, std::string temporary, std::string target)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~ReplacementFile() override { abandon(); }
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeAll(fd_, bytes);
  }
  DeviceStatus commit() override {
    DeviceStatus status;
    if (fsync(fd_) != 0 && errno != EINVAL) {
      status = errno == ENOSPC || errno == EDQUOT ? DeviceStatus{DeviceCondition::ShortWrite, 0}
                                                  : DeviceStatus::fromErrno(errno);
    }
    const DeviceStatus closed = closeStatus(fd_);
    fd_ = -1;
    if (status.ok()) status = closed;
    if (status.ok() && rename(temporary_.c_str(), target_.c_str()) != 0) {
      status = DeviceStatus::fromErrno(errno);
    }
    if (!status.ok()) unlink(temporary_.c_str());
    temporary_.clear();
    return status;
  }
  void abandon() noexcept override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

 private:
  int fd_;
  std::string temporary_;
  std::string target_;
};

std::string temporaryName(const std::string& target) {
  static std::mt19937 random{std::random_device{}()};
  const std::size_t slash = target.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
  return directory + "." + name + suffix;
}

// Creates the temporary file; an existing file's permission bits and, where
// allowed, its owner are given to it.
FileOpening createReplacement(const Target& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporaryName(target.path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {nullptr, DeviceStatus::fromErrno(errno)};
    if (target.found) {
      if (fchmod(fd, target.info.st_mode & 07777) != 0) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return {nullptr, DeviceStatus::fromErrno(error)};
      }
      if (fchown(fd, target.info.st_uid, target.info.st_gid) != 0) {
        // Only the owner can be kept by those allowed to give files away.
      }
    }
    return {std::make_unique<ReplacementFile>(fd, std::move(temporary), target.path), {}};
  }
  return {nullptr, DeviceStatus::fromErrno(EEXIST)};
}

// An existing regular file must itself be open for writing: a read-only
// report is refused, not replaced.
DeviceStatus checkWritable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DeviceStatus::fromErrno(errno);
  close(fd);
  return {};
}

// A FIFO without a reader is not waited for: it is a device not there.
FileOpening openInPlace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {nullptr, DeviceStatus::fromErrno(errno)};
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {std::make_unique<InPlaceFile>(fd), {}};
}

}  // namespace

DeviceStatus ReportFileSystem::currentDirectory(std::string& directory) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return DeviceStatus::fromErrno(errno);
  directory = buffer.data();
  return {};
}

FileOpening ReportFileSystem::open(const std::string& path) {
  Target target;
  if (const DeviceStatus status = resolveTarget(path, target); !status.ok()) {
    return {nullptr, status};
  }
  if (target.found && S_ISDIR(target.info.st_mode)) {
    return {nullptr, DeviceStatus::fromErrno(EISDIR)};
  }
  if (target.found && !S_ISREG(target.info.st_mode)) return openInPlace(target.path);
  if (target.found) {
    if (const DeviceStatus status = checkWritable(target.path); !status.ok()) {
      return {nullptr, status};
    }
  }
  return createReplacement(target);
}

}  // namespace quobex
