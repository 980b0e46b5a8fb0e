/*
 * Reads a regular file in blocks and returns all of it or nothing, never a part.
 */
#include "platform/system/small_file.h"

#include <cerrno>

#include "platform/system/system_calls.h"

namespace quobex {

std::string smallFileBytes(const std::string& path, std::size_t largest) {
  const int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  std::string bytes;
  struct stat info {};
  if (sys::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char block[4096];
    ssize_t n = 0;
    // The limit is tested between blocks, so the buffer can pass it by at most one block; an
    // interrupted read is repeated.
    while (bytes.size() <= largest &&
           ((n = sys::read(fd, block, sizeof block)) > 0 || (n < 0 && errno == EINTR))) {
      if (n > 0) bytes.append(block, static_cast<std::size_t>(n));
    }
    if (n < 0 || bytes.size() > largest) bytes.clear();
  }
  sys::close(fd);
  return bytes;
}

}  // namespace quobex
