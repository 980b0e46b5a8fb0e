// Code page 437: each of the 256 character codes as the glyph a terminal
// shows for it, as text for devices that take UTF-8, and the way back from a
// typed character to its code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quobex {

// The UTF-8 form of the code's glyph. Codes 1 to 31 and 127 are their picture
// glyphs (so no byte can act as a control), code 0 is a blank.
std::string_view cp437Glyph(std::uint8_t code);

// Code page 437 bytes as UTF-8, for devices that take Unicode text. Bytes
// below 128 are ASCII and pass unchanged, control characters included, so
// line ends and form feeds keep their meaning; the upper half becomes the
// accented letters, line-drawing and other symbols of the code page, the
// same glyphs as on the screen.
std::string_view cp437ToUtf8(std::uint8_t byte);

// A readable ASCII stand-in for terminals that cannot show UTF-8: the
// printable ASCII codes as they are, box lines as '-', '|', '=' and '+',
// blocks as '#', accented letters as their base letter.
char cp437AsciiStandIn(std::uint8_t code);

// The code whose glyph is the Unicode character, or nothing when code page 437
// has no such character. ASCII maps onto itself.
std::optional<std::uint8_t> cp437FromCodePoint(char32_t codePoint);

// Whether the locale's character set is UTF-8 (nl_langinfo(CODESET)).
bool localeIsUtf8();

}  // namespace quobex
