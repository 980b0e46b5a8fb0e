#include "calc/ram_formula.h"

#include <gtest/gtest.h>

namespace quobex {
namespace {

TEST(RamFormula, ReproducesTheWorkedValuesExactly) {
  struct Case {
    ServerProfile profile;
    double kilobytes;
  };
  const Case cases[] = {
      {{8, 8, 1, 80, 384, 4096, 4992}, 743.5880021119118},
      {{8, 8, 1, 100, 384, 4096, 4992}, 763.5880021119118},
      {{1, 1, 1, 40, 256, 512, 512}, 336.356000430882},
      {{999, 250, 6, 1200, 2048, 4096, 25344}, 8822.868048252762},
      {{1, 1, 1, 40, 256, 2048, 512}, 348.64400101453066},
  };
  for (const auto& c : cases) {
    const RamRequirement requirement = computeRamRequirement(c.profile);
    EXPECT_EQ(requirement.kilobytes, c.kilobytes) << c.profile.users << " users";
  }
  EXPECT_EQ(computeRamRequirement(ServerProfile{}).megabytes, 0.7435880021119118);
  EXPECT_EQ(computeRamRequirement({999, 250, 6, 1200, 2048, 4096, 25344}).megabytes,
            8.822868048252761);
}

// Each field on its whole grid, the others at their start values: the
// requirement grows with every step and stays within the all-lows and
// all-highs results.
TEST(RamFormula, GrowsWithEveryFieldAndStaysWithinItsBounds) {
  struct Grid {
    std::int16_t ServerProfile::*field;
    int low, high, step;
  };
  const Grid grids[] = {
      {&ServerProfile::users, 1, 999, 1},
      {&ServerProfile::workstations, 1, 250, 1},
      {&ServerProfile::interfaceCards, 1, 6, 1},
      {&ServerProfile::driveMegabytes, 40, 1200, 5},
      {&ServerProfile::operatingSystemKilobytes, 256, 2048, 32},
      {&ServerProfile::directoryEntries, 512, 25344, 128},
  };
  const double lowest = computeRamRequirement({1, 1, 1, 40, 256, 512, 512}).kilobytes;
  const double highest = computeRamRequirement({999, 250, 6, 1200, 2048, 4096, 25344}).kilobytes;
  for (const auto& grid : grids) {
    ServerProfile profile;
    double previous = 0;
    for (int value = grid.low; value <= grid.high; value += grid.step) {
      profile.*grid.field = static_cast<std::int16_t>(value);
      const double kilobytes = computeRamRequirement(profile).kilobytes;
      EXPECT_GT(kilobytes, previous) << value;
      EXPECT_GT(kilobytes, lowest);
      EXPECT_LT(kilobytes, highest);
      EXPECT_LT(kilobytes, 10000.0);
      previous = kilobytes;
    }
  }
  ServerProfile profile;
  double previous = 0;
  for (const std::int16_t cache : {512, 1024, 2048, 4096}) {
    profile.cacheBlock = cache;
    const double kilobytes = computeRamRequirement(profile).kilobytes;
    EXPECT_GT(kilobytes, previous);
    previous = kilobytes;
  }
}

}  // namespace
}  // namespace quobex
