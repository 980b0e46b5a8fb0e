// The UTF-8 decoder: each form at its edges, and the bytes that are no
// character refused as soon as they cannot become one.
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quobex {
namespace {

TEST(Utf8CharacterAt, WellFormedIncompleteAndRefusedBytes) {
  struct Case {
    std::string bytes;
    std::optional<Utf8Character> character;  // nothing: refused
  };
  const auto incomplete = Utf8Character{0, 0};
  const Case cases[] = {
      // Each length, at its lowest and highest code point.
      {"A", Utf8Character{U'A', 1}},
      {"\x7F", Utf8Character{0x7F, 1}},
      {"\xC2\x80", Utf8Character{0x80, 2}},
      {"\xC3\xA9!", Utf8Character{0xE9, 2}},  // what follows is not read
      {"\xDF\xBF", Utf8Character{0x7FF, 2}},
      {"\xE0\xA0\x80", Utf8Character{0x800, 3}},
      {"\xE2\x82\xAC", Utf8Character{0x20AC, 3}},
      {"\xED\x9F\xBF", Utf8Character{0xD7FF, 3}},  // right below the surrogates
      {"\xEE\x80\x80", Utf8Character{0xE000, 3}},  // right above them
      {"\xEF\xBF\xBF", Utf8Character{0xFFFF, 3}},
      {"\xF0\x90\x80\x80", Utf8Character{0x10000, 4}},
      {"\xF0\x9F\x98\x80", Utf8Character{0x1F600, 4}},
      {"\xF4\x8F\xBF\xBF", Utf8Character{0x10FFFF, 4}},
      // Surrogates, which UTF-16 pairs and UTF-8 never holds.
      {"\xED\xA0\x80", std::nullopt},
      {"\xED\xBF\xBF", std::nullopt},
      // Overlong forms.
      {"\xC0\xAF", std::nullopt},
      {"\xC1\xBF", std::nullopt},
      {"\xE0\x9F\xBF", std::nullopt},
      {"\xF0\x8F\xBF\xBF", std::nullopt},
      // Beyond U+10FFFF, and bytes no character starts with.
      {"\xF4\x90\x80\x80", std::nullopt},
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\xF8\x88\x80\x80\x80", std::nullopt},
      {"\xFF", std::nullopt},
      {"\x80", std::nullopt},
      {"\xBF", std::nullopt},
      // A continuation byte missing in the middle.
      {"\xC3"
       "A",
       std::nullopt},
      {"\xE2\x82"
       "A",
       std::nullopt},
      {"\xF0\x9F\x98\xC3", std::nullopt},
      // Cut short: more bytes could still make a character...
      {"", incomplete},
      {"\xC3", incomplete},
      {"\xE2\x82", incomplete},
      {"\xF0\x9F\x98", incomplete},
      // ...unless the bytes so far already rule every character out.
      {"\xED\xA0", std::nullopt},
      {"\xE0\x80", std::nullopt},
      {"\xF4\x90", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto character = utf8CharacterAt(c.bytes);
    const std::string shown = ::testing::PrintToString(c.bytes);
    ASSERT_EQ(character.has_value(), c.character.has_value()) << shown;
    if (!character) continue;
    EXPECT_EQ(character->codePoint, c.character->codePoint) << shown;
    EXPECT_EQ(character->length, c.character->length) << shown;
  }
}

}  // namespace
}  // namespace quobex
