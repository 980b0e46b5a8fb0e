#include "platform/customer_name.h"

#include <cstdio>
#include <optional>

#include "console/edit_line.h"
#include "platform/system/cp437.h"

namespace quobex {

namespace {

// The code point at the front of `bytes` and its length, or nothing for a
// byte that does not start a well-formed UTF-8 character.
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  std::size_t length = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF) return std::nullopt;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return std::nullopt;
  return std::pair<char32_t, std::size_t>{codePoint, length};
}

std::string codePointName(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace

CustomerName customerNameFromArgument(std::string_view utf8) {
  CustomerName name;
  std::size_t characters = 0;
  while (!utf8.empty()) {
    const auto decoded = decodeUtf8(utf8);
    if (!decoded) {
      return {
          {},
          "--name: the name is not UTF-8 text (character " + std::to_string(characters + 1) + ")"};
    }
    const auto [codePoint, length] = *decoded;
    ++characters;
    if (codePoint < 0x20 || codePoint == 0x7F) {
      return {{},
              "--name: character " + std::to_string(characters) + " is a control character (" +
                  codePointName(codePoint) + "); the report cannot hold it"};
    }
    // Code page 437's pictures of the codes below 32 stand for control codes
    // there; the name dialog does not take them either.
    const std::optional<std::uint8_t> code = cp437FromCodePoint(codePoint);
    if (!code || *code < 0x20) {
      return {{},
              "--name: character " + std::to_string(characters) + " (" + codePointName(codePoint) +
                  ") is not in code page 437, the report's character set"};
    }
    name.text += static_cast<char>(*code);
    utf8.remove_prefix(length);
  }
  if (name.text.size() > kMaxLineLength) {
    return {{},
            "--name: " + std::to_string(name.text.size()) +
                " characters; a customer's name has at most " + std::to_string(kMaxLineLength)};
  }
  return name;
}

}  // namespace quobex
