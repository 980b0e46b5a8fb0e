// The digits at the front of a value, read eight bytes at a time where the
// line has them and one at a time near its end: both ways give the same.
#include "app/digit_run.h"

#include <gtest/gtest.h>

#include <string>

namespace quobex {
namespace {

TEST(DigitRun, LengthAndValueWhateverFollows) {
  struct Case {
    std::string text;
    unsigned length;
    unsigned value;  // for lengths 1 to 5
  };
  const Case cases[] = {
      {"", 0, 0},
      {"8", 1, 8},
      {"80", 2, 80},
      {"999", 3, 999},
      {"4096", 4, 4096},
      {"25344", 5, 25344},
      {"00007", 5, 7},
      {"0", 1, 0},
      {"123456", 6, 0},
      {"99999999", 6, 0},
      {",8", 0, 0},
      {"+8", 0, 0},
      {" 8", 0, 0},
      {"8 ", 1, 8},
      {"12,34", 2, 12},
      {"7/", 1, 7},
      {"7:", 1, 7},
      {"7\x80", 1, 7},
      {"7\xB9", 1, 7},
      {"\xB8"
       "7",
       0, 0},
      {std::string("1\0"
                   "2",
                   3),
       1, 1},
      {"65535", 5, 65535},
      {"99999", 5, 99999},
  };
  for (const Case& c : cases) {
    // Alone (at the end of a line), and with enough bytes after it to be read
    // eight at a time.
    for (const std::string& text : {c.text, c.text + ",8,1,80,384"}) {
      const DigitRun run = digitRunAt(text.data(), text.data() + text.size());
      EXPECT_EQ(run.length, c.length) << text;
      if (c.length >= 1 && c.length <= 5) {
        EXPECT_EQ(run.value, c.value) << text;
      }
    }
  }
}

}  // namespace
}  // namespace quobex
