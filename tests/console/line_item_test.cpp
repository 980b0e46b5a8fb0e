// Taking a finished line apart as exactly one text item.
#include "console/line_item.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

TEST(TakeTextItem, AcceptedLines) {
  struct Case {
    const char* line;
    const char* item;
  };
  const Case cases[] = {
      {"", ""},
      {"     ", ""},
      {"Ann", "Ann"},
      {"  Ann Lee  ", "Ann Lee"},
      {"\"Smith, John\"", "Smith, John"},
      {"  \"  padded  \"   ", "  padded  "},
      {"\"no closing quote  ", "no closing quote  "},
      {"\"", ""},
      {"\"\"", ""},
      {"O\"Neil", "O\"Neil"},
      {"O\"Neil, Pat\"", nullptr},  // the quote is ordinary: the comma still splits
      {"tab\there", "tab\there"},
  };
  for (const auto& c : cases) {
    const auto item = takeTextItem(c.line);
    if (c.item == nullptr) {
      EXPECT_FALSE(item.has_value()) << c.line;
      continue;
    }
    ASSERT_TRUE(item.has_value()) << c.line;
    EXPECT_EQ(*item, c.item) << c.line;
  }
}

TEST(TakeTextItem, RefusedLines) {
  for (const char* line :
       {"Smith, John", ",", "Ann,", "  ,Ann", "\"Ann\" Lee", "\"Ann\",", "\"Ann\"\"", "a,b,c"}) {
    EXPECT_FALSE(takeTextItem(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace quobex
