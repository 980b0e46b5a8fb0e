/*
 * Walks the text from the front; each pass of the loop removes at least one byte, so it ends. A
 * pass doubles a backslash, copies an ASCII byte or a whole UTF-8 character, or escapes one byte.
 * Quoting puts single quotes around that same result.
 */
#include "app/shown_text.h"

#include "console/utf8.h"

namespace quobex {

namespace {

// The length of the well-formed UTF-8 character at the front of `text` that
// is not a C1 control, or 0.
std::size_t printableUtf8Length(std::string_view text) {
  const auto character = utf8CharacterAt(text);
  if (!character || character->codePoint <= 0x9F) return 0;  // C1 controls
  return character->length;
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
      // Only one byte goes at a time, so the rest of a rejected sequence comes round again:
      // U+0085, bytes C2 85, ends as \xC2\x85.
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
