// Code page 437 bytes as UTF-8, for devices that take Unicode text. Bytes
// below 128 are ASCII and pass unchanged, control characters included, so
// line ends and form feeds keep their meaning; the upper half becomes the
// accented letters, line-drawing and other symbols of the code page.
#pragma once

#include <cstdint>
#include <string_view>

namespace quobex {

std::string_view cp437ToUtf8(std::uint8_t byte);

}  // namespace quobex
