/*
 * Thin wrappers that turn system call results into a DeviceStatus, taking each errno right after
 * the call that failed.
 */
#include "platform/report_file/io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/system/errno_condition.h"

namespace quobex {

DeviceStatus systemFailure(int error) { return conditionOfErrno(error); }

DeviceStatus closeDescriptor(Descriptor& descriptor) {
  // Released before the close, so the destructor cannot close the same number again after another
  // open has reused it.
  const int fd = descriptor.release();
  if (sys::close(fd) != 0 && errno != EINTR) return systemFailure(errno);
  return {};
}

DeviceStatus writeBytes(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  const int error = writeAll(fd, bytes, offset);
  return error == 0 ? DeviceStatus{} : systemFailure(error);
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

DeviceStatus readStart(int fd, std::size_t limit, std::string& content) {
  content.clear();
  char block[4096];
  while (content.size() < limit) {
    // With a limit of 1048577, 256 full blocks leave a last request of 1 byte, so the content
    // never exceeds the limit.
    const std::size_t wanted = std::min(sizeof block, limit - content.size());
    const ssize_t length = sys::pread(fd, block, wanted, static_cast<off_t>(content.size()));
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return systemFailure(errno);
    // End of file before the limit is success, with shorter content.
    if (length == 0) return {};
    content.append(block, static_cast<std::size_t>(length));
  }
  return {};
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  // Borrows the string's bytes: valid only while `text` lives unchanged.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace quobex
