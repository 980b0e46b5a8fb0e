// The code page 437 tables: glyphs for all 256 codes, the way back from
// typed characters, and the ASCII stand-ins.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quobex {
namespace {

// Checks the code page 437 tables in three directions: code to UTF-8 glyph, Unicode code point
// back to code, and code to a plain ASCII character. Loops sweep the byte range and a few
// hand-picked codes are pinned by value. The tests share no state, so they can run in any order.
TEST(Cp437Test, GlyphsOfTheControlCodesAreTheirPictures) {
  EXPECT_EQ(cp437Glyph(0), " ");
  EXPECT_EQ(cp437Glyph(1), "\u263A");
  EXPECT_EQ(cp437Glyph(13), "\u266A");
  EXPECT_EQ(cp437Glyph(27), "\u2190");
  EXPECT_EQ(cp437Glyph(127), "\u2302");
  EXPECT_EQ(cp437Glyph(205), "\u2550");
  EXPECT_EQ(cp437Glyph(219), "\u2588");
  EXPECT_EQ(cp437Glyph(130), "\u00E9");
  EXPECT_EQ(cp437Glyph('A'), "A");
  // No glyph holds a byte that a terminal could take for a control.
  for (int code = 0; code < 256; ++code) {
    for (const char byte : cp437Glyph(static_cast<std::uint8_t>(code))) {
      const auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << code;
    }
  }
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  std::set<std::string> glyphs;
  // Code 0 is left out because its glyph is a space, like that of code 32, and a space can lead
  // back to only one of them.
  for (int code = 1; code < 256; ++code) {
    const auto glyph = cp437Glyph(static_cast<std::uint8_t>(code));
    glyphs.insert(std::string(glyph));
    char32_t codePoint = 0;
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(glyph[i] & 0xFF); };
    if (glyph.size() == 1) codePoint = b(0);
    // For code 130 the bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9, which must lead back to 130.
    if (glyph.size() == 2) codePoint = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (glyph.size() == 3) codePoint = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    EXPECT_EQ(cp437FromCodePoint(codePoint), std::optional<std::uint8_t>(code)) << code;
  }
  EXPECT_EQ(glyphs.size(), 255u);                          // all different
  EXPECT_EQ(cp437FromCodePoint(U'\u20AC'), std::nullopt);  // the euro sign
  EXPECT_EQ(cp437FromCodePoint(U'\U0001F600'), std::nullopt);
}

TEST(Cp437Test, AsciiStandInsArePrintableAndReadable) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437AsciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
    // From 0x20 to 0x7E a code must stand for itself; only the codes outside that range get a
    // substitute.
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, code);
    }
  }
  EXPECT_EQ(cp437AsciiStandIn(205), '=');  // double horizontal line
  EXPECT_EQ(cp437AsciiStandIn(196), '-');
  EXPECT_EQ(cp437AsciiStandIn(179), '|');
  EXPECT_EQ(cp437AsciiStandIn(201), '+');
  EXPECT_EQ(cp437AsciiStandIn(219), '#');
  EXPECT_EQ(cp437AsciiStandIn(130), 'e');
}

}  // namespace
}  // namespace quobex
