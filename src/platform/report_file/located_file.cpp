#include "platform/report_file/located_file.h"

#include <fcntl.h>
#include <limits.h>

#include <cerrno>
#include <vector>

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

// The name under which the kernel shows an open descriptor of this process.
std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry `parts` names, when it is the file itself and not a link to it.
bool entryAt(const PathParts& parts, const struct stat& info, FileEntry& entry) {
  Descriptor directory(sys::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat found {};
  if (!directory.valid() ||
      sys::fstatat(directory.get(), parts.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 ||
      !sameFile(found, info)) {
    return false;
  }
  entry = {std::move(directory), parts.name};
  return true;
}

// Where the kernel says an open file lies, as an absolute path.
bool kernelPathOf(int fd, std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = sys::readlink(descriptorPath(fd).c_str(), buffer.data(), PATH_MAX);
  if (length <= 0 || buffer[0] != '/') return false;
  path.assign(buffer.data(), static_cast<std::size_t>(length));
  return true;
}

}  // namespace

PathParts splitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

DeviceStatus locateFile(const std::string& path, LocatedFile& file, bool& found) {
  found = false;
  file.located = Descriptor(sys::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!file.located.valid()) return errno == ENOENT ? DeviceStatus{} : systemFailure(errno);
  if (sys::fstat(file.located.get(), &file.info) != 0) return systemFailure(errno);
  found = true;
  return {};
}

DeviceStatus reopenFile(const LocatedFile& file, const std::string& path, int flags,
                        Descriptor& opened) {
  flags |= O_NOCTTY | O_CLOEXEC;
  opened = Descriptor(sys::open(descriptorPath(file.located.get()).c_str(), flags));
  // Without /proc the path is opened again, and must still name the file.
  if (!opened.valid() && errno == ENOENT) opened = Descriptor(sys::open(path.c_str(), flags));
  if (!opened.valid()) return systemFailure(errno);
  struct stat info {};
  if (sys::fstat(opened.get(), &info) != 0) return systemFailure(errno);
  if (!sameFile(info, file.info)) {
    // Another file took the name meanwhile: busy, as a file being replaced is.
    opened.reset();
    return DeviceCondition::Locked;
  }
  return {};
}

bool findEntry(const LocatedFile& file, const PathParts& given, FileEntry& entry) {
  if (entryAt(given, file.info, entry)) return true;
  std::string path;
  return kernelPathOf(file.located.get(), path) && entryAt(splitPath(path), file.info, entry);
}

}  // namespace quobex
