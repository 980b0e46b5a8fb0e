// Reading a small file whole: a terminfo entry, a user's printer options.
#pragma once

#include <cstddef>
#include <string>

namespace quobex {

// The bytes of the regular file at `path`; empty when it cannot be opened
// or read, is not a regular file (a pipe would never end), or holds more
// than `largest` bytes.
std::string smallFileBytes(const std::string& path, std::size_t largest);

}  // namespace quobex
