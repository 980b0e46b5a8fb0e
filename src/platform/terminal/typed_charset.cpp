/*
 * Decodes typed bytes one character at a time. The constructor settles on UTF-8, UTF-8 with a
 * Latin-1 fallback, or an iconv converter, and decode follows that choice. A result of length 0
 * asks the caller for more bytes; when none come, settle gives the final word.
 */
#include "platform/terminal/typed_charset.h"

#include <iconv.h>

#include <cerrno>

#include "console/utf8.h"

namespace quobex {

namespace {

unsigned char byteAt(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// A UTF-8 character at the front: nothing when the bytes are not UTF-8.
std::optional<TypedCharset::Character> utf8At(std::string_view bytes) {
  const auto character = utf8CharacterAt(bytes);
  if (!character) return std::nullopt;
  return TypedCharset::Character{character->codePoint, character->length};
}

bool isUtf8Name(const std::string& name) {
  return name == "UTF-8" || name == "utf8" || name == "UTF8" || name == "utf-8";
}

bool isAsciiName(const std::string& name) {
  return name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII" || name.empty();
}

// What iconv makes of the first `length` bytes: the code point, "more bytes
// needed" (length 0) or nothing.
std::optional<TypedCharset::Character> convert(iconv_t converter, std::string_view bytes,
                                               std::size_t length) {
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // Room to spare: decode passes at most 4 bytes.
  char input[8];
  bytes.copy(input, length);
  unsigned char output[8];
  char* in = input;
  char* out = reinterpret_cast<char*>(output);
  std::size_t inLeft = length;
  std::size_t outLeft = sizeof output;
  const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
  // EINVAL is iconv's sign for input that stops inside a character, as opposed to bytes that are
  // invalid.
  if (result == static_cast<std::size_t>(-1) && errno == EINVAL) {
    return TypedCharset::Character{0, 0};
  }
  // Exactly one character, with the whole piece used.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof output - outLeft != 4) {
    return std::nullopt;
  }
  // Put together lowest byte first, matching the UTF-32LE asked for in the constructor: E4 00 00
  // 00 is U+00E4.
  const char32_t codePoint =
      output[0] | (output[1] << 8) | (output[2] << 16) | (static_cast<char32_t>(output[3]) << 24);
  return TypedCharset::Character{codePoint, length};
}

}  // namespace

TypedCharset::TypedCharset(const std::string& name) {
  if (isUtf8Name(name)) return;
  if (isAsciiName(name)) {
    kind_ = Kind::Utf8OrLatin1;
    return;
  }
  iconv_t converter = ::iconv_open("UTF-32LE", name.c_str());
  // An unknown name leaves kind_ at its default, Utf8.
  if (converter == reinterpret_cast<iconv_t>(-1)) return;
  kind_ = Kind::Converted;
  // Copies share one descriptor, closed with the last of them; convert resets its state before
  // each use.
  converter_ = std::shared_ptr<void>(converter, [](void* c) { ::iconv_close(c); });
}

std::optional<TypedCharset::Character> TypedCharset::decode(std::string_view bytes) const {
  switch (kind_) {
    case Kind::Utf8:
      return utf8At(bytes);
    case Kind::Utf8OrLatin1: {
      const auto character = utf8At(bytes);
      if (character) return character;
      // In ISO-8859-1 the byte value is the code point.
      return Character{byteAt(bytes, 0), 1};
    }
    case Kind::Converted:
      break;
  }
  constexpr std::size_t kLongest = 4;
  // Tries ever longer pieces until one converts or is refused. For a two-byte character the first
  // round reports length 0 and the second returns it; if only one byte has come, the second round
  // asks for more.
  for (std::size_t length = 1; length <= kLongest; ++length) {
    if (length > bytes.size()) return Character{0, 0};
    const auto character = convert(static_cast<iconv_t>(converter_.get()), bytes, length);
    if (!character || character->length != 0) return character;
  }
  return std::nullopt;
}

std::optional<TypedCharset::Character> TypedCharset::settle(std::string_view bytes) const {
  // A lone E9 that could have begun a UTF-8 sequence becomes U+00E9 here.
  if (kind_ == Kind::Utf8OrLatin1) return Character{byteAt(bytes, 0), 1};
  return std::nullopt;
}

}  // namespace quobex
