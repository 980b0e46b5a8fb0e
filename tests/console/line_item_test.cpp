// Taking a finished line apart as exactly one text item.
#include "console/line_item.h"

#include <gtest/gtest.h>

#include "support/text_items.h"

namespace quobex {
namespace {

TEST(TakeTextItem, AcceptedLines) {
  for (const testing::TextItemLine& c : testing::kTextItemLines) {
    const auto item = takeTextItem(c.line);
    ASSERT_TRUE(item.has_value()) << c.line;
    EXPECT_EQ(*item, c.item) << c.line;
  }
  // A control character is an ordinary character of the item.
  EXPECT_EQ(takeTextItem("tab\there"), "tab\there");
}

TEST(TakeTextItem, RefusedLines) {
  for (const char* line :
       {"Smith, John", ",", "Ann,", "  ,Ann", "\"Ann\" Lee", "\"Ann\",", "\"Ann\"\"", "a,b,c",
        "O\"Neil, Pat\""}) {  // the quote is ordinary: the comma still splits
    EXPECT_FALSE(takeTextItem(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace quobex
