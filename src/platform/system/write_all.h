// Writing a run of bytes to a file descriptor in full: the one way the
// program writes to the terminal and to the report file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace quobex {

// No offset: write at the file's position.
inline constexpr off_t kAtPosition = -1;

// Writes every byte, at the file's position or, given an offset, from that
// offset on (pwrite): goes on after interruptions and partial writes, and
// waits in poll while a non-blocking descriptor cannot take more. Returns 0
// once every byte is written, otherwise the errno of the call that failed; a
// write that takes nothing is ENOSPC (the device is full).
int writeAll(int fd, std::span<const std::uint8_t> bytes, off_t offset = kAtPosition);
int writeAll(int fd, std::string_view bytes);

}  // namespace quobex
