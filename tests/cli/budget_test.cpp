// Amounts for --within and the largest value --most finds, against values
// worked out by hand: each user adds 25 x 0.056 + 0.8 + 2.26 = 4.46 KB, each
// MB of drive 1 KB, each directory entry 0.04 KB.
#include "app/budget.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

TEST(Budget, AmountsInKilobytesOrMegabytesWithTheUnit) {
  struct Case {
    std::string_view text;
    double amount;
    BudgetUnit unit;
    std::string shown;
  };
  const Case cases[] = {
      {"1500", 1500, BudgetUnit::Kilobytes, "1500 KB"},
      {"1500KB", 1500, BudgetUnit::Kilobytes, "1500 KB"},
      {" 1500 kb ", 1500, BudgetUnit::Kilobytes, "1500 KB"},
      {"743.5", 743.5, BudgetUnit::Kilobytes, "743.5 KB"},
      {"1.5MB", 1.5, BudgetUnit::Megabytes, "1.5 MB"},
      {"2 Mb", 2, BudgetUnit::Megabytes, "2 MB"},
      {".5mB", 0.5, BudgetUnit::Megabytes, ".5 MB"},
      {"0", 0, BudgetUnit::Kilobytes, "0 KB"},
  };
  for (const Case& c : cases) {
    const BudgetReading read = readBudget(c.text);
    EXPECT_EQ(read.error, "") << c.text;
    EXPECT_EQ(read.budget.amount, c.amount) << c.text;
    EXPECT_EQ(read.budget.unit, c.unit) << c.text;
    EXPECT_EQ(read.budget.text, c.shown) << c.text;
  }
  const std::string_view refused[] = {"1.5 GB", "-5",   "1e3",   "KB",  "1.2.3",
                                      "1500 K", "0x10", "1,5MB", "MB 2"};
  for (const std::string_view text : refused) {
    EXPECT_EQ(readBudget(text).error,
              "'" + std::string(text) +
                  "': not an amount; an amount is kilobytes (1500, 1500 KB) or megabytes with the "
                  "unit (1.5 MB)")
        << text;
  }
  EXPECT_EQ(readBudget("  ").error, "an amount is missing");
}

TEST(Budget, MostIsTheLargestGridValueWithinTheAmount) {
  const ServerProfile start;
  struct Case {
    int field;
    std::string_view within;
    ServerProfile profile;
    std::int16_t most;
  };
  const Case cases[] = {
      // 743.588 + 57 x 4.46 = 997.808 <= 1000 < 1002.268.
      {0, "1000", start, 65},
      {0, "1 MB", start, 65},
      // The start values' own answer as written reads back as the same
      // double: 8 users fit, 9 do not.
      {0, "743.5880021119118", start, 8},
      {0, "743.58800211191", start, 7},
      // 743.588 + 1120 (drive 1200) = 1863.588 <= 1900.
      {3, "1900", start, 1200},
      // 1000 - 743.588 = 256.412 KB for the drive beyond 80: 80 + 255, on the
      // grid of 5.
      {3, "1000", start, 335},
      // 0.04 KB an entry: 256.412 / 0.04 = 6410 entries beyond 4992, on the
      // grid of 128: 4992 + 50 x 128.
      {6, "1000", start, 11392},
      // The cache block: 4096 x 0.008 = 32.768 KB; at 2048, 16.384 less.
      {5, "730", start, 2048},
      {5, "1 MB", start, 4096},
      // Every user fits: 743.588 + 991 x 4.46 = 5163.448.
      {0, "5.2 MB", start, 999},
  };
  for (const Case& c : cases) {
    const Budget budget = readBudget(c.within).budget;
    EXPECT_EQ(mostWithin(c.profile, c.field, budget), c.most) << c.field << " " << c.within;
  }
}

TEST(Budget, NothingFitsSaysWhatTheLowestNeeds) {
  const ServerProfile start;
  const Budget kilobytes = readBudget("300").budget;
  EXPECT_EQ(mostWithin(start, 0, kilobytes), std::nullopt);
  EXPECT_EQ(nothingFitsText(start, 0, kilobytes),
            "no value of users keeps the answer within 300 KB: at its lowest, 1, the answer is "
            "712.3680017927289 KB");
  const Budget megabytes = readBudget("0.5MB").budget;
  EXPECT_EQ(mostWithin(start, 3, megabytes), std::nullopt);
  EXPECT_EQ(nothingFitsText(start, 3, megabytes),
            "no value of drive keeps the answer within 0.5 MB: at its lowest, 40, the answer is "
            "0.7035880021119119 MB");
}

}  // namespace
}  // namespace quobex
