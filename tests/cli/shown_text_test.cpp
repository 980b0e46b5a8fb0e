/*
 * Compares what shownText makes of a text: control characters and bytes that are not valid UTF-8
 * become \x and two hex digits, a backslash is doubled, and other text passes unchanged.
 */
#include "app/shown_text.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

TEST(ShownText, ControlsAndBrokenUtf8AreEscapedTheRestKept) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"Acme Ltd.", "Acme Ltd."},
      {"M\xC3\xBCller \xE2\x98\x83", "M\xC3\xBCller \xE2\x98\x83"},
      {"\x1b[2J", "\\x1B[2J"},
      {"a\tb\nc\x7f", "a\\x09b\\x0Ac\\x7F"},
      {"csi \xC2\x9B"
       "31m",
       "csi \\xC2\\x9B31m"},         // U+009B, a C1 control
      {"\xE9t\xE9", "\\xE9t\\xE9"},  // Latin-1, not UTF-8
      {"\xE2\x98", "\\xE2\\x98"},    // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},    // overlong
      {"back\\slash", "back\\\\slash"},
  };
  // The message prints the escaped form, as the raw text holds control codes.
  for (const Case& c : cases) EXPECT_EQ(shownText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace quobex
