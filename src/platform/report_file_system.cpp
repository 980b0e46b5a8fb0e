#include "platform/report_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errno_condition.h"
#include "platform/system_calls.h"

namespace quobex {

namespace {

constexpr int kMaximumLinks = 40;
constexpr int kNameAttempts = 100;

DeviceStatus systemFailure(int error) { return conditionOfErrno(error); }

// A file descriptor closed when it goes; `release` hands it over.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() noexcept {
    if (fd_ >= 0) sys::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Closes the descriptor, reporting what the close said; an interrupted
// close has closed it all the same.
DeviceStatus closeDescriptor(Descriptor& descriptor) {
  const int fd = descriptor.release();
  if (sys::close(fd) != 0 && errno != EINTR) return systemFailure(errno);
  return {};
}

struct PathParts {
  std::string directory;
  std::string name;
};

PathParts splitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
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
    if (sys::lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) return systemFailure(errno);
      target.found = false;
      return {};
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.found = true;
      return {};
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = sys::readlink(target.path.c_str(), link.data(), PATH_MAX);
    if (length < 0) return systemFailure(errno);
    std::string next(link.data(), static_cast<std::size_t>(length));
    if (next.empty() || next.front() != '/') next = splitPath(target.path).directory + "/" + next;
    target.path = next;
  }
  return systemFailure(ELOOP);
}

// Writes all of the bytes, at `offset` or, when it is negative, at the
// file's position. Interrupted and partial writes go on; a write that makes
// no progress means a full disk.
DeviceStatus writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset = -1) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint8_t* from = bytes.data() + done;
    const std::size_t count = bytes.size() - done;
    const ssize_t written = offset < 0
                                ? sys::write(fd, from, count)
                                : sys::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return systemFailure(errno);
    if (written == 0) return DeviceCondition::DiskFull;
    done += static_cast<std::size_t>(written);
  }
  return {};
}

DeviceStatus syncFile(int fd) {
  while (sys::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // A file system that cannot sync has nothing to flush.
    if (errno == EINVAL) return {};
    return systemFailure(errno);
  }
  return {};
}

// The whole of a file, read from its start.
DeviceStatus readAll(int fd, std::string& content) {
  content.clear();
  char block[4096];
  for (;;) {
    const ssize_t length = sys::pread(fd, block, sizeof block, static_cast<off_t>(content.size()));
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return systemFailure(errno);
    if (length == 0) return {};
    content.append(block, static_cast<std::size_t>(length));
  }
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ---------------------------------------------------------------------------
// Temporary files of a report: ".NAME.xxxxxxxx" beside it, each locked for as
// long as a process writes it, so a stale one is known by its free lock.

std::string temporaryName(const std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
  return "." + name + suffix;
}

bool isTemporaryName(std::string_view entry, const std::string& name) {
  const std::size_t prefix = name.size() + 2;
  if (entry.size() != prefix + 8 || entry[0] != '.') return false;
  if (entry.substr(1, name.size()) != name || entry[prefix - 1] != '.') return false;
  for (const char c : entry.substr(prefix)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes the temporary files of this report that a process killed while
// writing left behind: the user's own, that no running process holds.
void removeStaleTemporaries(int directory, const std::string& name) {
  const int listing = sys::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    sys::close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(entries)) {
    if (isTemporaryName(entry->d_name, name)) stale.emplace_back(entry->d_name);
  }
  closedir(entries);
  for (const std::string& entry : stale) {
    Descriptor file(sys::openat(directory, entry.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file.valid() || sys::fstat(file.get(), &info) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (sys::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    sys::unlinkat(directory, entry.c_str(), 0);
  }
}

// A new file in the directory, locked: an unnamed one where the file system
// makes them (nothing is left if the process dies), else one under a
// temporary name. `temporary` is empty for an unnamed file.
DeviceStatus createTemporary(int directory, const std::string& name, Descriptor& file,
                             std::string& temporary) {
  removeStaleTemporaries(directory, name);
  temporary.clear();
  file = Descriptor(sys::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.valid()) {
    // Linking it in goes through /proc for a user without the right to
    // link a descriptor directly.
    struct stat proc {};
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    if (sys::lstat(self.c_str(), &proc) == 0) {
      sys::flock(file.get(), LOCK_EX | LOCK_NB);
      return {};
    }
    file.reset();
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name);
    file = Descriptor(sys::openat(directory, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid()) return systemFailure(errno);
    sys::flock(file.get(), LOCK_EX | LOCK_NB);
    temporary = std::move(candidate);
    return {};
  }
  return systemFailure(EEXIST);
}

// Gives an unnamed file a temporary name in the directory.
DeviceStatus nameTemporary(int directory, const std::string& name, int fd, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name);
    if (sys::linkat(fd, "", directory, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
        sys::linkat(AT_FDCWD, self.c_str(), directory, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary = std::move(candidate);
      return {};
    }
    if (errno != EEXIST) return systemFailure(errno);
  }
  return systemFailure(EEXIST);
}

// ---------------------------------------------------------------------------
// The three ways a report reaches its file.

// A device or a FIFO, written where it is.
class InPlaceDevice final : public ReportFileHandle {
 public:
  explicit InPlaceDevice(Descriptor fd) : fd_(std::move(fd)) {}
  DeviceStatus cut() override { return {}; }
  DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
    return writeAll(fd_.get(), bytes);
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
    return writeAll(fd_.get(), bytes);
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
  RewrittenFile(Descriptor fd, std::string old) : fd_(std::move(fd)), old_(std::move(old)) {}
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
    DeviceStatus status = rewrite(content_);
    if (!status.ok()) rewrite(old_);
    const DeviceStatus closed = closeDescriptor(fd_);
    return status.ok() ? closed : status;
  }
  void abandon() noexcept override { fd_.reset(); }

 private:
  // Makes the file hold exactly `content`. Room for a longer content is
  // taken first, so a full disk is found before a byte is changed.
  DeviceStatus rewrite(const std::string& content) {
    const auto length = static_cast<off_t>(content.size());
    while (length > 0 && sys::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, 0, length) != 0) {
      if (errno == EINTR) continue;
      if (errno == EOPNOTSUPP || errno == ENOSYS) break;
      return systemFailure(errno);
    }
    if (DeviceStatus status = writeAll(fd_.get(), bytesOf(content), 0); !status.ok()) {
      return status;
    }
    if (sys::ftruncate(fd_.get(), length) != 0) return systemFailure(errno);
    return syncFile(fd_.get());
  }

  Descriptor fd_;
  std::string old_;
  std::string content_;
};

// ---------------------------------------------------------------------------
// Choosing the way.

// Whether the file carries extended attributes (ACLs among them). A user
// cannot list every namespace, so no copy of them could be known complete.
bool hasAttributes(int fd) {
  const ssize_t size = sys::flistxattr(fd, nullptr, 0);
  if (size < 0) return errno != ENOTSUP;
  return size > 0;
}

// A file that a rename can replace without it becoming another file.
bool renameKeepsIdentity(int fd, const struct stat& info) {
  return info.st_nlink == 1 && !hasAttributes(fd);
}

// Gives the new file the old one's owner, group and mode; false where the
// user may not.
bool takeOverIdentity(int fd, const struct stat& old) {
  struct stat info {};
  if (sys::fstat(fd, &info) != 0) return false;
  if ((info.st_uid != old.st_uid || info.st_gid != old.st_gid) &&
      sys::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return sys::fchmod(fd, old.st_mode & 07777) == 0;
}

// A replacement in the directory, for the file `old` describes or, when it
// is null, for a file not there yet.
FileOpening createReplacement(Descriptor directory, const std::string& name,
                              const struct stat* old) {
  Descriptor file;
  std::string temporary;
  if (DeviceStatus status = createTemporary(directory.get(), name, file, temporary); !status.ok()) {
    return {nullptr, status};
  }
  const int fd = file.get();
  auto replacement = std::make_unique<ReplacementFile>(std::move(directory), name, std::move(file),
                                                       std::move(temporary));
  if (old != nullptr && !takeOverIdentity(fd, *old)) return {nullptr, systemFailure(EPERM)};
  return {std::move(replacement), {}};
}

Descriptor openDirectory(const std::string& directory) {
  return Descriptor(sys::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A FIFO without a reader is not waited for: it is a device not there.
FileOpening openDevice(const std::string& path) {
  Descriptor fd(sys::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return {nullptr, systemFailure(errno)};
  sys::fcntl(fd.get(), F_SETFL, sys::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::make_unique<InPlaceDevice>(std::move(fd)), {}};
}

FileOpening openNewFile(const PathParts& parts) {
  Descriptor directory = openDirectory(parts.directory);
  if (!directory.valid()) return {nullptr, systemFailure(errno)};
  return createReplacement(std::move(directory), parts.name, nullptr);
}

// An existing regular file must itself be open for writing: a read-only
// report is refused, not replaced. It is replaced where that keeps its
// identity, else rewritten in place, which needs its old content read.
FileOpening openExistingFile(const std::string& path, const PathParts& parts) {
  bool readable = true;
  Descriptor file(sys::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!file.valid() && errno == EACCES) {
    readable = false;
    file = Descriptor(sys::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  }
  if (!file.valid()) return {nullptr, systemFailure(errno)};
  struct stat info {};
  if (sys::fstat(file.get(), &info) != 0) return {nullptr, systemFailure(errno)};
  if (renameKeepsIdentity(file.get(), info)) {
    if (Descriptor directory = openDirectory(parts.directory); directory.valid()) {
      FileOpening replacement = createReplacement(std::move(directory), parts.name, &info);
      if (replacement.status.ok() || !readable) return replacement;
    }
  }
  if (!readable) return {nullptr, DeviceCondition::AccessDenied};
  std::string old;
  try {
    if (DeviceStatus status = readAll(file.get(), old); !status.ok()) return {nullptr, status};
  } catch (const std::bad_alloc&) {
    return {nullptr, DeviceCondition::OutOfMemory};
  }
  return {std::make_unique<RewrittenFile>(std::move(file), std::move(old)), {}};
}

}  // namespace

DeviceStatus ReportFileSystem::currentDirectory(std::string& directory) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (sys::getcwd(buffer.data(), buffer.size()) == nullptr) return systemFailure(errno);
  directory = buffer.data();
  return {};
}

FileOpening ReportFileSystem::open(const std::string& path) {
  Target target;
  if (const DeviceStatus status = resolveTarget(path, target); !status.ok()) {
    return {nullptr, status};
  }
  if (target.found && S_ISDIR(target.info.st_mode)) return {nullptr, systemFailure(EISDIR)};
  if (target.found && !S_ISREG(target.info.st_mode)) return openDevice(target.path);
  const PathParts parts = splitPath(target.path);
  if (!target.found) return openNewFile(parts);
  return openExistingFile(target.path, parts);
}

}  // namespace quobex
