// The nine terms of the sum against values worked out by hand from the
// constants' binary32 bits (0.008 is 8589935 x 2^-30, 0.056 is 15032386 x
// 2^-28, 0.8 is 13421773 x 2^-24, 2.26 is 9479127 x 2^-22, 11.3 is 11848909
// x 2^-20), and their sum against the formula's answer, bit for bit.
#include "calc/ram_terms.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quobex {
namespace {

TEST(RamTerms, EachTermIsTheWholeNumberTimesItsConstant) {
  struct Case {
    ServerProfile profile;
    std::array<double, kRamTermCount> kilobytes;
    double sum;
  };
  const Case cases[] = {
      {{8, 8, 1, 80, 384, 4096, 4992},
       {199.68, 8589935.0 / (1 << 18), 80, 200 * 15032386.0 / (1 << 28), 0.16,
        8 * 13421773.0 / (1 << 24), 8 * 9479127.0 / (1 << 22), 11848909.0 / (1 << 20), 384},
       743.5880021119118},
      {{999, 250, 6, 1200, 2048, 4096, 25344},
       {1013.76, 8589935.0 / (1 << 18), 1200, 24975 * 15032386.0 / (1 << 28), 5,
        999 * 13421773.0 / (1 << 24), 999 * 9479127.0 / (1 << 22), 6 * 11848909.0 / (1 << 20),
        2048},
       8822.868048252762},
      {{1, 1, 1, 40, 256, 512, 512},
       {20.48, 512 * 8589935.0 / (1 << 30), 40, 25 * 15032386.0 / (1 << 28), 0.02,
        13421773.0 / (1 << 24), 9479127.0 / (1 << 22), 11848909.0 / (1 << 20), 256},
       336.356000430882},
  };
  for (const Case& c : cases) {
    const RamTerms terms = computeRamTerms(c.profile);
    for (int term = 0; term < kRamTermCount; ++term) {
      EXPECT_EQ(terms.kilobytes[term], c.kilobytes[term]) << "term " << term;
    }
    EXPECT_EQ(terms.sum, c.sum);
  }
}

// The sum the terms give is the answer itself, however the formula is
// computed: profiles stepped through every field's grid.
TEST(RamTerms, TheirSumIsTheFormulasAnswerBitForBit) {
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  const auto next = [&state](int count) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<std::uint64_t>(count));
  };
  for (int i = 0; i < 200000; ++i) {
    const ServerProfile profile{static_cast<std::int16_t>(1 + next(999)),
                                static_cast<std::int16_t>(1 + next(250)),
                                static_cast<std::int16_t>(1 + next(6)),
                                static_cast<std::int16_t>(40 + 5 * next(233)),
                                static_cast<std::int16_t>(256 + 32 * next(57)),
                                static_cast<std::int16_t>(512 << next(4)),
                                static_cast<std::int16_t>(512 + 128 * next(195))};
    ASSERT_EQ(computeRamTerms(profile).sum, computeRamRequirement(profile).kilobytes)
        << profile.users << "," << profile.workstations << "," << profile.interfaceCards << ","
        << profile.driveMegabytes << "," << profile.operatingSystemKilobytes << ","
        << profile.cacheBlock << "," << profile.directoryEntries;
  }
}

}  // namespace
}  // namespace quobex
