/*
 * Writes a whole buffer, going on after short writes and interruptions, and returns 0 or the errno
 * that stopped it.
 */
#include "platform/write_all.h"

#include <cerrno>

#include "platform/system_calls.h"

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

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = sys::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waiting in poll() keeps a full non-blocking descriptor from being retried in a busy loop.
      if (const int error = waitUntilWritable(fd)) return error;
      continue;
    }
    if (written < 0) return errno;
    // No progress and no errno: without this return the loop could go on for ever.
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

int writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quobex
