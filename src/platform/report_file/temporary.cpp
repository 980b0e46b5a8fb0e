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

}  // namespace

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

DeviceStatus createTemporary(int directory, const std::string& name, Descriptor& file,
                             std::string& temporary) {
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

}  // namespace quobex
