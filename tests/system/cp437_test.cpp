// The code page 437 tables: glyphs for all 256 codes, the way back from
// typed characters, and the ASCII stand-ins.
#include "platform/system/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quobex {
namespace {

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

// Typed characters with their codes in the code page 437 chart.
TEST(Cp437Test, TypedCharactersFindTheirCodes) {
  struct Case {
    char32_t typed;
    std::uint8_t code;
  };
  const Case cases[] = {
      {U'A', 65},       {U'~', 126}, {U'\u263A', 1},  // white smiling face
      {U'\u2302', 127},                               // house
      {U'\u00C7', 128},                               // C with cedilla
      {U'\u00E9', 130},                               // e with acute
      {U'\u00FF', 152},                               // y with diaeresis
      {U'\u00BD', 171},                               // one half
      {U'\u2591', 176},                               // light shade
      {U'\u2550', 205},                               // double horizontal line
      {U'\u2588', 219},                               // full block
      {U'\u00DF', 225},                               // sharp s
      {U'\u03C0', 227},                               // pi
      {U'\u00B0', 248},                               // degree sign
      {U'\u00A0', 255},                               // no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437FromCodePoint(c.typed), std::optional<std::uint8_t>(c.code)) << c.code;
  }
  EXPECT_EQ(cp437FromCodePoint(U'\u20AC'), std::nullopt);  // the euro sign
  EXPECT_EQ(cp437FromCodePoint(U'\U0001F600'), std::nullopt);
}

// The system's converter reads each glyph back to its character, which
// leads back to the code.
TEST(Cp437Test, EveryGlyphLeadsBackToItsCode) {
  const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::set<std::string> glyphs;
  for (int code = 1; code < 256; ++code) {
    const auto glyph = cp437Glyph(static_cast<std::uint8_t>(code));
    glyphs.insert(std::string(glyph));
    std::string in(glyph);
    char* inPointer = in.data();
    std::size_t inLeft = in.size();
    char32_t codePoint = 0;
    char* outPointer = reinterpret_cast<char*>(&codePoint);
    std::size_t outLeft = sizeof codePoint;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
              static_cast<std::size_t>(-1))
        << code;
    EXPECT_EQ(inLeft, 0u) << code;  // one character
    EXPECT_EQ(cp437FromCodePoint(codePoint), std::optional<std::uint8_t>(code)) << code;
  }
  iconv_close(converter);
  EXPECT_EQ(glyphs.size(), 255u);  // all different
}

TEST(Cp437Test, AsciiStandInsArePrintableAndReadable) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437AsciiStandIn(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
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
