/*
 * Converts a name from UTF-8 to code page 437 one character at a time and stops at the first one
 * the report cannot hold. Messages give the position counted in characters from 1, not in bytes.
 * On an error the text comes back empty, so callers look at `error` first.
 */
#include "platform/customer_name.h"

#include <cstdio>
#include <optional>

#include "console/edit_line.h"
#include "console/utf8.h"
#include "platform/system/cp437.h"

namespace quobex {

namespace {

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
    const auto decoded = utf8CharacterAt(utf8);
    // Length 0 means the bytes end inside a character. It has to be refused here, since removing 0
    // bytes would repeat the loop for ever.
    if (!decoded || decoded->length == 0) {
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
  // Each character became one byte, so this size counts characters: 200 times é is 400 bytes of
  // UTF-8 but counts as 200.
  if (name.text.size() > kMaxLineLength) {
    return {{},
            "--name: " + std::to_string(name.text.size()) +
                " characters; a customer's name has at most " + std::to_string(kMaxLineLength)};
  }
  return name;
}

}  // namespace quobex
