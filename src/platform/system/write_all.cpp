#include "platform/system/write_all.h"

#include <cerrno>

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

// Blocks until the descriptor can take bytes again; 0 or the errno.
int waitUntilWritable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  while (sys::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint8_t* from = bytes.data() + done;
    const std::size_t count = bytes.size() - done;
    const ssize_t written = offset == kAtPosition
                                ? sys::write(fd, from, count)
                                : sys::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const int error = waitUntilWritable(fd)) return error;
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quobex
