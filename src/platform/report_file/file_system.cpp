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
#include "platform/report_file/located_file.h"
#include "platform/report_file/temporary.h"
#include "platform/system/system_calls.h"

namespace quobex {

namespace {

// An old file rewritten in place is kept in memory whole up to this size (a
// report is about a kilobyte); of a larger one only its start is kept.
constexpr std::size_t kOldContentKeptWhole = std::size_t{1} << 20;

// How often a report replaced by another program between finding it and
// opening it is looked for again.
constexpr int kOpenAttempts = 8;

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

// Whether the open file has lost its last name: another program put its
// report in this one's place meanwhile.
bool replacedMeanwhile(int fd) {
  struct stat info {};
  return sys::fstat(fd, &info) == 0 && info.st_nlink == 0;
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

// A replacement for the report `name` in the directory, for the file `old`
// describes or, when it is null, for a file not there yet.
FileOpening createReplacement(Descriptor directory, const std::string& name,
                              const struct stat* old) {
  Descriptor file;
  std::string temporary;
  if (DeviceStatus status = createTemporary(directory.get(), name, file, temporary); !status.ok()) {
    return {nullptr, status};
  }
  const int fd = file.get();
  auto replacement = makeReplacement(std::move(directory), name, std::move(file),
                                     std::move(temporary), old != nullptr);
  if (old != nullptr && !takeOverIdentity(fd, *old)) return {nullptr, systemFailure(EPERM)};
  return {std::move(replacement), {}};
}

// What opening found: a handle or a failure, or the report replaced by
// another program meanwhile, to be looked for again.
struct Opening {
  FileOpening result;
  bool again = false;
};

Opening done(FileOpening result) { return {std::move(result), false}; }
Opening failed(DeviceStatus status) { return {{nullptr, status}, false}; }

// A device or a FIFO is written where it is; a FIFO without a reader is not
// waited for: it is a device not there.
Opening openDevice(const LocatedFile& file, const std::string& path) {
  Descriptor fd;
  if (DeviceStatus status = reopenFile(file, path, O_WRONLY | O_NONBLOCK, fd); !status.ok()) {
    return failed(status);
  }
  sys::fcntl(fd.get(), F_SETFL, sys::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return done({makeDeviceWriter(std::move(fd)), {}});
}

// The old content of a file rewritten in place, whole or its start.
Opening openRewrite(Descriptor file) {
  std::string old;
  try {
    if (DeviceStatus status = readStart(file.get(), kOldContentKeptWhole + 1, old); !status.ok()) {
      return failed(status);
    }
  } catch (const std::bad_alloc&) {
    return failed(DeviceCondition::OutOfMemory);
  }
  const bool whole = old.size() <= kOldContentKeptWhole;
  if (!whole) old.resize(kOldContentKeptWhole);
  return done({makeRewrite(std::move(file), std::move(old), whole), {}});
}

// An existing regular file must itself be open for writing: a read-only
// report is refused, not replaced. Its directory is cleared of the temporary
// files a process killed while writing it left there. It is replaced where
// that keeps its identity and its directory entry is found, else rewritten
// in place, which needs its old content read.
Opening openRegularFile(const LocatedFile& located, const std::string& path,
                        const PathParts& parts) {
  bool readable = true;
  Descriptor file;
  DeviceStatus status = reopenFile(located, path, O_RDWR, file);
  if (status.condition == DeviceCondition::AccessDenied) {
    readable = false;
    status = reopenFile(located, path, O_WRONLY, file);
  }
  if (!status.ok()) return failed(status);
  FileEntry entry;
  const bool entryFound = findEntry(located, parts, entry);
  if (entryFound) removeStaleTemporaries(entry.directory.get(), entry.name);
  if (!entryFound && replacedMeanwhile(file.get())) return {{}, true};
  if (entryFound && renameKeepsIdentity(file.get(), located.info)) {
    FileOpening replacement =
        createReplacement(std::move(entry.directory), entry.name, &located.info);
    if (replacement.status.ok() || !readable) return done(std::move(replacement));
  }
  if (!readable) return failed(DeviceCondition::AccessDenied);
  return openRewrite(std::move(file));
}

Opening openLocated(const LocatedFile& file, const std::string& path, const PathParts& parts) {
  if (S_ISDIR(file.info.st_mode)) return failed(systemFailure(EISDIR));
  if (!S_ISREG(file.info.st_mode)) return openDevice(file, path);
  return openRegularFile(file, path, parts);
}

// A symbolic link to a file not there yet: the kernel makes the file through
// the link, with its own protections, and it is then written as any other.
Opening openThroughLink(int directory, const std::string& path, const PathParts& parts) {
  LocatedFile file;
  file.located = Descriptor(sys::openat(
      directory, parts.name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file.located.valid()) return failed(systemFailure(errno));
  if (sys::fstat(file.located.get(), &file.info) != 0) return failed(systemFailure(errno));
  return openLocated(file, path, parts);
}

// Nothing at the path: a new report in its directory, or one through a link
// whose file is not there yet.
Opening openNewFile(const std::string& path, const PathParts& parts) {
  Descriptor directory(sys::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return failed(systemFailure(errno));
  struct stat entry {};
  if (sys::fstatat(directory.get(), parts.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    return openThroughLink(directory.get(), path, parts);
  }
  if (errno != ENOENT) return failed(systemFailure(errno));
  removeStaleTemporaries(directory.get(), parts.name);
  return done(createReplacement(std::move(directory), parts.name, nullptr));
}

Opening openOnce(const std::string& path) {
  LocatedFile file;
  bool found = false;
  if (const DeviceStatus status = locateFile(path, file, found); !status.ok()) {
    return failed(status);
  }
  const PathParts parts = splitPath(path);
  if (!found) return openNewFile(path, parts);
  return openLocated(file, path, parts);
}

}  // namespace

DeviceStatus ReportFileSystem::currentDirectory(std::string& directory) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (sys::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // A directory whose path is longer than the system takes.
    return systemFailure(errno == ERANGE ? ENAMETOOLONG : errno);
  }
  directory = buffer.data();
  return {};
}

FileOpening ReportFileSystem::open(const std::string& path) {
  for (int attempt = 1;; ++attempt) {
    Opening opening = openOnce(path);
    if (!opening.again) return std::move(opening.result);
    if (attempt == kOpenAttempts) return {nullptr, DeviceCondition::Locked};
  }
}

}  // namespace quobex
