// Writing a run of bytes to a file descriptor in full: the one way the
// program writes to the terminal, to standard output and to the report file.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/system/stop.h"

namespace quobex {

// No offset: write at the file's position.
inline constexpr off_t kAtPosition = -1;
// The stop ended the write: a signal that ends the program came while it
// waited, or interrupted a write that blocked.
inline constexpr int kWriteStopped = ECANCELED;
// The deadline passed while the descriptor could take no more.
inline constexpr int kWriteTimedOut = ETIMEDOUT;

// Writes every byte, at the file's position or, given an offset, from that
// offset on (pwrite): goes on after interruptions and partial writes, and
// waits in poll, until the stop or the deadline, while a non-blocking
// descriptor cannot take more. Returns 0 once every byte is written,
// kWriteStopped or kWriteTimedOut when the wait ended so, otherwise the errno
// of the call that failed; a write that takes nothing is ENOSPC (the device
// is full).
int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset, StopSource& stop,
             Deadline deadline);
int writeAll(int fd, std::string_view bytes, StopSource& stop, Deadline deadline);

// The same with no stop and no deadline: for the writes that give the
// terminal back, which no signal may cut short.
int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset = kAtPosition);
int writeAll(int fd, std::string_view bytes);

}  // namespace quobex
