// Reading UTF-8: the one decoder the program has, for typed text, names
// given on the command line and text shown in messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quobex {

// One character at the front of UTF-8 bytes.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;  // 0: the bytes end before the character does
};

// The character at the front of `bytes`; nothing when they start with no
// well-formed character: a byte no character starts with, a character
// written in more bytes than it needs, a surrogate (U+D800 to U+DFFF), a
// code point beyond U+10FFFF, or a lead byte without all its continuation
// bytes. The bytes are refused as soon as they cannot become a character, so
// `length` 0 means that more bytes could still make one.
std::optional<Utf8Character> utf8CharacterAt(std::string_view bytes);

}  // namespace quobex
