#include "console/failure.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quobex {
namespace {

TEST(FailureText, GivesEachNumbersTextAndUnprintableErrorForOthers) {
  struct Case {
    int number;
    std::string_view text;
  };
  constexpr Case kCases[] = {
      {5, "Illegal function call"},        // the first row
      {16, "String formula too complex"},  // the longest text
      {27, "Out of paper"},
      {61, "Disk full"},
      {77, "Old report not restored"},  // the last row
      {0, "Unprintable error"},
      {15, "Unprintable error"},  // between two rows
      {78, "Unprintable error"},  // past the last
      {-5, "Unprintable error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(failureText(c.number), c.text);
  }
}

}  // namespace
}  // namespace quobex
