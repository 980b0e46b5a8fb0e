#include "platform/report_file/temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

constexpr int kNameAttempts = 100;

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

// Whether `name` in the directory is still the open file `fd`.
bool stillNamed(int directory, const std::string& name, int fd) {
  struct stat entry {};
  struct stat file {};
  return sys::fstatat(directory, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         sys::fstat(fd, &file) == 0 && entry.st_dev == file.st_dev && entry.st_ino == file.st_ino;
}

enum class Lock { Held, HeldElsewhere, NotKept };

// Locks a temporary of this process. A file system that keeps no such locks
// refuses them to the cleaners too, so none of them takes the file.
Lock lockTemporary(int fd) {
  while (sys::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Lock::HeldElsewhere : Lock::NotKept;
  }
  return Lock::Held;
}

std::vector<std::string> temporariesIn(int directory, const std::string& name) {
  std::vector<std::string> found;
  const int listing = sys::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return found;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    sys::close(listing);
    return found;
  }
  while (const dirent* entry = readdir(entries)) {
    if (isTemporaryName(entry->d_name, name)) found.emplace_back(entry->d_name);
  }
  closedir(entries);
  return found;
}

// An unnamed file in the directory, which a user without the right to link
// a descriptor directly can still link through /proc.
Descriptor createUnnamed(int directory) {
  Descriptor file(sys::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  struct stat proc {};
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  if (file.valid() && sys::lstat(self.c_str(), &proc) != 0) file.reset();
  return file;
}

}  // namespace

void removeStaleTemporaries(int directory, const std::string& name) {
  for (const std::string& entry : temporariesIn(directory, name)) {
    Descriptor file(sys::openat(directory, entry.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file.valid() || sys::fstat(file.get(), &info) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    if (sys::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Locked by this cleaner: whoever made it holds it no longer, or had
    // not locked it yet and will find it gone.
    if (stillNamed(directory, entry, file.get())) sys::unlinkat(directory, entry.c_str(), 0);
  }
}

DeviceStatus createTemporary(int directory, const std::string& name, Descriptor& file,
                             std::string& temporary) {
  temporary.clear();
  file = createUnnamed(directory);
  // Nobody else can reach an unnamed file; its lock goes with it into the
  // name it is given.
  if (file.valid() && lockTemporary(file.get()) != Lock::HeldElsewhere) return {};
  file.reset();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name);
    file = Descriptor(sys::openat(directory, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.valid() && errno == EEXIST) continue;
    if (!file.valid()) return systemFailure(errno);
    // A cleaner that took it before the lock holds it, or has removed it.
    if (lockTemporary(file.get()) == Lock::HeldElsewhere ||
        !stillNamed(directory, candidate, file.get())) {
      file.reset();
      continue;
    }
    temporary = std::move(candidate);
    return {};
  }
  return systemFailure(EEXIST);
}

int linkFile(int directory, int fd, const std::string& name) {
  if (sys::linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (sys::linkat(AT_FDCWD, self.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  return errno;
}

DeviceStatus nameTemporary(int directory, const std::string& name, int fd, std::string& temporary) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name);
    const int error = linkFile(directory, fd, candidate);
    if (error == 0) {
      temporary = std::move(candidate);
      return {};
    }
    if (error != EEXIST) return systemFailure(error);
  }
  return systemFailure(EEXIST);
}

}  // namespace quobex
