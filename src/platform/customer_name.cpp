#include "platform/customer_name.h"

#include <cstdio>
#include <optional>

#include "console/edit_line.h"
#include "console/utf8.h"
#include "platform/system/cp437.h"

namespace quobex {

namespace {

// The character at the front of `bytes`, as the dialog reads a typed one:
// ASCII below 0x80, the set's character from there, or nothing.
std::optional<TypedCharset::Character> characterAt(std::string_view bytes,
                                                   const TypedCharset& charset) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return TypedCharset::Character{lead, 1};
  std::optional<TypedCharset::Character> character = charset.decode(bytes);
  // More bytes needed, where none come: what the first byte stands for alone.
  if (character && character->length == 0) character = charset.settle(bytes);
  if (character && character->length == 0) return std::nullopt;
  return character;
}

std::string codePointName(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

}  // namespace

CustomerName customerNameFromArgument(std::string_view bytes, const TypedCharset& charset) {
  CustomerName name;
  std::size_t characters = 0;
  while (!bytes.empty()) {
    const auto character = characterAt(bytes, charset);
    ++characters;
    if (!character) {
      return {{},
              "--name: the name is not text in the locale's character set (character " +
                  std::to_string(characters) + ")"};
    }
    const char32_t codePoint = character->codePoint;
    if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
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
                  ") is not in code page 437, in which the report is written"};
    }
    name.text += static_cast<char>(*code);
    bytes.remove_prefix(character->length);
  }
  if (name.text.size() > kMaxLineLength) {
    return {{},
            "--name: " + std::to_string(name.text.size()) +
                " characters; a customer's name has at most " + std::to_string(kMaxLineLength)};
  }
  return name;
}

}  // namespace quobex
