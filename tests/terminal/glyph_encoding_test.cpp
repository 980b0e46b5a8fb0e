// The glyphs of code page 437 in the character set of the locale: the
// set's own where it has them, ASCII stand-ins where it lacks them, and
// never a control.
#include "platform/terminal/glyph_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quobex {
namespace {

TEST(GlyphEncodingTest, EachGlyphInTheSetWhereItHasItElseItsStandIn) {
  struct Case {
    std::string codeset;
    std::uint8_t code;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", 'A', "A"},
      {"UTF-8", 130, "\u00e9"},  // é
      {"UTF-8", 205, "\u2550"},  // the rule line's double bar
      {"UTF-8", 1, "\u263a"},    // the picture of a control code
      {"UTF-8", 0, " "},
      {"ISO-8859-1", 'A', "A"},
      {"ISO-8859-1", 130, "\xe9"},  // é
      {"ISO-8859-1", 129, "\xfc"},  // ü
      {"ISO-8859-1", 225, "\xdf"},  // ß
      {"ISO-8859-1", 21, "\xa7"},   // §, a picture of a control code the set has
      {"ISO-8859-1", 205, "="},     // no box lines in the set
      {"ISO-8859-1", 1, "o"},
      {"ISO-8859-1", 0, " "},
      {"ISO-8859-15", 130, "\xe9"},
      {"ISO-8859-15", 156, "\xa3"},  // £
      {"KOI8-R", 130, "e"},          // no é in a Cyrillic set
      {"KOI8-R", 205, "\xa0"},       // but its box lines
      {"ANSI_X3.4-1968", 130, "e"},  // the C locale: ASCII
      {"ANSI_X3.4-1968", 205, "="},
      {"NO-SUCH-SET", 130, "e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphEncoding(c.codeset).bytes(c.code), c.bytes)
        << c.codeset << " " << static_cast<int>(c.code);
  }
  EXPECT_EQ(GlyphEncoding().bytes(130), "\u00e9");  // UTF-8 by default
  EXPECT_EQ(GlyphEncoding().name(), "UTF-8");
}

// No glyph of any set holds a control: no C0 control or DEL, and no single
// byte an 8-bit terminal reads as a C1 control.
TEST(GlyphEncodingTest, NoGlyphIsAControlInAnySet) {
  for (const char* codeset :
       {"UTF-8", "ISO-8859-1", "ISO-8859-15", "CP1252", "KOI8-R", "CP437", "ASCII"}) {
    const GlyphEncoding encoding(codeset);
    for (int code = 0; code < 256; ++code) {
      const std::string_view bytes = encoding.bytes(static_cast<std::uint8_t>(code));
      ASSERT_FALSE(bytes.empty()) << codeset << " " << code;
      for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << codeset << " " << code;
      }
      if (bytes.size() == 1) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << codeset << " " << code;
      }
    }
  }
}

}  // namespace
}  // namespace quobex
