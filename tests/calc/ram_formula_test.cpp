#include "calc/ram_formula.h"
#include "calc/ram_formula_x87.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <span>

#include "app/form_grid.h"
#include "console/extended_float.h"

namespace quobex {
namespace {

constexpr std::array<std::int16_t ServerProfile::*, 7> kFields{
    &ServerProfile::users,
    &ServerProfile::workstations,
    &ServerProfile::interfaceCards,
    &ServerProfile::driveMegabytes,
    &ServerProfile::operatingSystemKilobytes,
    &ServerProfile::cacheBlock,
    &ServerProfile::directoryEntries};

bool sameBits(const RamRequirement& a, const RamRequirement& b) {
  return std::bit_cast<std::uint64_t>(a.kilobytes) == std::bit_cast<std::uint64_t>(b.kilobytes) &&
         std::bit_cast<std::uint64_t>(a.megabytes) == std::bit_cast<std::uint64_t>(b.megabytes);
}

std::string described(const ServerProfile& p) {
  return std::to_string(p.users) + " " + std::to_string(p.workstations) + " " +
         std::to_string(p.interfaceCards) + " " + std::to_string(p.driveMegabytes) + " " +
         std::to_string(p.operatingSystemKilobytes) + " " + std::to_string(p.cacheBlock) + " " +
         std::to_string(p.directoryEntries);
}

// A profile with every field on its grid, drawn at random.
ServerProfile randomProfileOnTheGrid(std::mt19937& random) {
  ServerProfile profile;
  for (std::size_t field = 0; field < kFields.size(); ++field) {
    const std::span<const std::int16_t> values = reachableValues(static_cast<int>(field));
    profile.*kFields[field] = values[random() % values.size()];
  }
  return profile;
}

// Every profile `check` is given: each field over all 16-bit values with the
// others at their start values and at their highs, then profiles drawn from
// the grids and from the whole 16-bit range.
template <typename Check>
void overProfiles(Check check) {
  const ServerProfile highs{999, 250, 6, 1200, 2048, 4096, 25344};
  for (const ServerProfile& base : {ServerProfile{}, highs}) {
    for (const auto field : kFields) {
      for (int value = std::numeric_limits<std::int16_t>::min();
           value <= std::numeric_limits<std::int16_t>::max(); ++value) {
        ServerProfile profile = base;
        profile.*field = static_cast<std::int16_t>(value);
        if (!check(profile)) return;
      }
    }
  }
  std::mt19937 random(7435880);
  for (int i = 0; i < 1'000'000; ++i) {
    if (!check(randomProfileOnTheGrid(random))) return;
  }
  for (int i = 0; i < 200'000; ++i) {
    ServerProfile profile;
    for (const auto field : kFields) profile.*field = static_cast<std::int16_t>(random());
    if (!check(profile)) return;
  }
}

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

// The shortcuts (tables of the dividing terms, the sums in 128-bit fixed
// point) against the formula done one extended operation at a time.
TEST(RamFormula, ShortcutGivesTheStepByStepBits) {
  int mismatches = 0;
  overProfiles([&](const ServerProfile& profile) {
    const RamRequirement fast = computeRamRequirement(profile);
    const RamRequirement reference = computeRamRequirementStepByStep(profile);
    if (!sameBits(fast, reference)) {
      ADD_FAILURE() << described(profile) << ": " << fast.kilobytes << " for "
                    << reference.kilobytes;
      ++mismatches;
    }
    return mismatches < 5;
  });
}

// The shortcut's quotients by 1000 are done in double precision, on the
// ground that for any double the extended quotient rounded to double is the
// same: doubles of every magnitude whose thousandth is a normal double.
TEST(RamFormula, ThousandthOfADoubleIsTheRoundedExtendedQuotient) {
  std::mt19937_64 random(8822868);
  const ExtendedFloat thousand = ExtendedFloat::fromDouble(1000.0);
  int mismatches = 0;
  for (int i = 0; i < 2'000'000 && mismatches < 5; ++i) {
    const std::uint64_t field = 20 + random() % 2020;
    const std::uint64_t fraction = random() & ((std::uint64_t{1} << 52) - 1);
    const double value = std::bit_cast<double>(field << 52 | fraction);
    const double extended = (ExtendedFloat::fromDouble(value) / thousand).toDouble();
    if (std::bit_cast<std::uint64_t>(extended) != std::bit_cast<std::uint64_t>(value / 1000.0)) {
      ADD_FAILURE() << std::hexfloat << value;
      ++mismatches;
    }
  }
}

// The shortcut adds the workstation and user buffer terms in double
// precision, on the ground that for every pair of counts it takes (no 16-bit
// product that wraps) the extended sum rounded to double is the same.
TEST(RamFormula, WorkstationAndBufferTermsAddAsDoubles) {
  int mismatches = 0;
  for (int users = 0; users * 25 <= 32767 && mismatches < 5; ++users) {
    for (int workstations = 0; workstations * 20 <= 32767; ++workstations) {
      const double slots = workstations * 20 / 1000.0;
      const double buffers = static_cast<double>(users) * 0.8f;
      const ExtendedFloat sum =
          ExtendedFloat::fromDouble(slots) + ExtendedFloat::fromDouble(buffers);
      if (sum.toDouble() != slots + buffers) {
        ADD_FAILURE() << users << " users, " << workstations << " workstations";
        ++mismatches;
      }
    }
  }
}

#if defined(__x86_64__)

TEST(RamFormulaProperty, BothWaysGiveTheBitsOfThe80BitUnit) {
  int mismatches = 0;
  overProfiles([&](const ServerProfile& profile) {
    const RamRequirement hardware = hardwareRamRequirement(profile);
    for (const RamRequirement portable :
         {computeRamRequirement(profile), computeRamRequirementStepByStep(profile)}) {
      if (!sameBits(portable, hardware)) {
        ADD_FAILURE() << described(profile) << ": " << portable.kilobytes << " for "
                      << hardware.kilobytes;
        ++mismatches;
      }
    }
    return mismatches < 5;
  });
}

#endif

}  // namespace
}  // namespace quobex
