/*
 * Pushes a run of bytes through a descriptor with one loop, writeEvery, which all four public
 * forms call. The forms differ only in what they pass: a null stop means that neither a signal nor
 * a deadline ends the loop. Errors travel back as plain errno values, with 0 for success.
 */
#include "platform/system/write_all.h"

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Blocks until the descriptor can take bytes again; 0 or the errno.
int waitWithoutLimit(int fd) {
  // An error or hang-up on the descriptor also ends this poll and counts as writable; the next
  // write then reports the real error.
  pollfd ready{fd, POLLOUT, 0};
  while (sys::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Without a stop the deadline is not looked at.
int waitUntilWritable(int fd, StopSource* stop, Deadline deadline) {
  if (stop == nullptr) return waitWithoutLimit(fd);
  const WaitResult waited = waitFor(fd, POLLOUT, *stop, deadline);
  if (waited.stopped()) return kWriteStopped;
  if (waited.deadlinePassed()) return kWriteTimedOut;
  return 0;
}

// Taking also hands signals that are no stop to their handler, so the write can go on after a
// resize.
bool stopCame(StopSource* stop) { return stop != nullptr && stop->take() != 0; }

int writeEvery(int fd, std::span<const std::uint8_t> bytes, off_t offset, StopSource* stop,
               Deadline deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint8_t* from = bytes.data() + done;
    const std::size_t count = bytes.size() - done;
    // With offset 100 and 30 bytes done, the next piece goes to 130; at the file's position the
    // kernel keeps that count itself.
    const ssize_t written = offset == kAtPosition
                                ? sys::write(fd, from, count)
                                : sys::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    // A signal interrupts a write that blocks (a pipe or terminal that takes
    // nothing more): the stop, if it was one, ends it.
    if (written < 0 && errno == EINTR) {
      if (stopCame(stop)) return kWriteStopped;
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const int error = waitUntilWritable(fd, stop, deadline)) return error;
      continue;
    }
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    done += static_cast<std::size_t>(written);
    // Asked only while bytes remain: a stop that comes with the last piece still lets the finished
    // write return 0.
    if (done < bytes.size() && stopCame(stop)) return kWriteStopped;
  }
  return 0;
}

}  // namespace

int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset, StopSource& stop,
             Deadline deadline) {
  return writeEvery(fd, bytes, offset, &stop, deadline);
}

int writeAll(int fd, std::string_view bytes, StopSource& stop, Deadline deadline) {
  return writeEvery(fd, bytesOf(bytes), kAtPosition, &stop, deadline);
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  return writeEvery(fd, bytes, offset, nullptr, kNoDeadline);
}

int writeAll(int fd, std::string_view bytes) {
  return writeEvery(fd, bytesOf(bytes), kAtPosition, nullptr, kNoDeadline);
}

}  // namespace quobex
