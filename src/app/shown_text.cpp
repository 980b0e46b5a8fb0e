#include "app/shown_text.h"

#include <cstdint>

namespace quobex {

namespace {

// The length of the well-formed UTF-8 character at the front of `text` that
// is not a C1 control, or 0.
std::size_t printableUtf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  std::uint32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  if (codePoint <= 0x9F) return 0;  // C1 controls
  return length;
}

void appendEscaped(std::string& shown, unsigned char byte) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  shown += "\\x";
  shown += kHexDigits[byte >> 4];
  shown += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string shownText(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == '\\') {
      shown += "\\\\";
      text.remove_prefix(1);
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
      text.remove_prefix(1);
    } else if (const std::size_t length = byte >= 0x80 ? printableUtf8Length(text) : 0) {
      shown.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      appendEscaped(shown, byte);
      text.remove_prefix(1);
    }
  }
  return shown;
}

std::string quoted(std::string_view text) {
  std::string result(1, '\'');
  result += shownText(text);
  result += '\'';
  return result;
}

}  // namespace quobex
