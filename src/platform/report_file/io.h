// The system calls of the report file in the shape its writers use: a
// descriptor that closes itself, whole writes and reads, a sync, and the
// conditions their failures are.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "console/channel_device.h"
#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"

namespace quobex {

// What a failed system call's errno means for the report.
DeviceStatus systemFailure(int error);

// A file descriptor closed when it goes; `release` hands it over.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() noexcept {
    if (fd_ >= 0) sys::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Closes the descriptor, reporting what the close said; an interrupted
// close has closed it all the same.
DeviceStatus closeDescriptor(Descriptor& descriptor);

// Writes all of the bytes (writeAll), at `offset` or, without one, at the
// file's position; a write that makes no progress means a full disk.
DeviceStatus writeBytes(int fd, std::span<const std::uint8_t> bytes, off_t offset = kAtPosition);

// Syncs the file; one on a file system that cannot sync has nothing to flush.
DeviceStatus syncFile(int fd);

// The start of a file, at most `limit` bytes of it.
DeviceStatus readStart(int fd, std::size_t limit, std::string& content);

std::span<const std::uint8_t> bytesOf(const std::string& text);

}  // namespace quobex
