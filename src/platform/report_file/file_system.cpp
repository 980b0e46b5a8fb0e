#include "platform/report_file/file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/report_file/handles.h"
#include "platform/report_file/io.h"
#include "platform/report_file/temporary.h"
#include "platform/system/system_calls.h"

namespace quobex {

namespace {

constexpr int kMaximumLinks = 40;

// An old file rewritten in place is kept in memory whole up to this size (a
// report is about a kilobyte); of a larger one only its start is kept.
constexpr std::size_t kOldContentKeptWhole = std::size_t{1} << 20;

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
  auto replacement =
      makeReplacement(std::move(directory), name, std::move(file), std::move(temporary));
  if (old != nullptr && !takeOverIdentity(fd, *old)) return {nullptr, systemFailure(EPERM)};
  return {std::move(replacement), {}};
}

// The report's directory, cleared first of the temporary files a process
// killed while writing this report left there.
Descriptor openDirectory(const PathParts& parts) {
  Descriptor directory(sys::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) removeStaleTemporaries(directory.get(), parts.name);
  return directory;
}

// A FIFO without a reader is not waited for: it is a device not there.
FileOpening openDevice(const std::string& path) {
  Descriptor fd(sys::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return {nullptr, systemFailure(errno)};
  sys::fcntl(fd.get(), F_SETFL, sys::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {makeDeviceWriter(std::move(fd)), {}};
}

FileOpening openNewFile(const PathParts& parts) {
  Descriptor directory = openDirectory(parts);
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
  Descriptor directory = openDirectory(parts);
  if (directory.valid() && renameKeepsIdentity(file.get(), info)) {
    FileOpening replacement = createReplacement(std::move(directory), parts.name, &info);
    if (replacement.status.ok() || !readable) return replacement;
  }
  if (!readable) return {nullptr, DeviceCondition::AccessDenied};
  std::string old;
  try {
    if (DeviceStatus status = readStart(file.get(), kOldContentKeptWhole + 1, old); !status.ok()) {
      return {nullptr, status};
    }
  } catch (const std::bad_alloc&) {
    return {nullptr, DeviceCondition::OutOfMemory};
  }
  const bool whole = old.size() <= kOldContentKeptWhole;
  if (!whole) old.resize(kOldContentKeptWhole);
  return {makeRewrite(std::move(file), std::move(old), whole), {}};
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