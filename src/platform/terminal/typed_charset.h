// The character set typed text arrives in: the locale's (nl_langinfo's
// CODESET), read through iconv. Bytes below 0x80 are ASCII in every set the
// program accepts and never come here.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quobex {

class TypedCharset {
 public:
  // One character at the front of the bytes; `length` 0 when more bytes are
  // needed to tell.
  struct Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
  };

  // UTF-8.
  TypedCharset() = default;
  // The set iconv knows by this name. UTF-8 for "UTF-8" and for a name iconv
  // does not know; for ASCII (the C locale, which says nothing of the
  // terminal) UTF-8 where the bytes are UTF-8 and ISO-8859-1 otherwise.
  explicit TypedCharset(const std::string& name);

  // The character at the front of `bytes`, whose first byte is 0x80 or
  // above; nothing when the bytes are no character of the set.
  std::optional<Character> decode(std::string_view bytes) const;
  // The character the first byte stands for once no more bytes come; nothing
  // when it stands for none.
  std::optional<Character> settle(std::string_view bytes) const;

 private:
  enum class Kind { Utf8, Utf8OrLatin1, Converted };
  Kind kind_ = Kind::Utf8;
  std::shared_ptr<void> converter_;  // the iconv descriptor, for Converted
};

}  // namespace quobex
