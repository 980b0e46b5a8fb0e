// The RAM a file server needs for a given profile.
#pragma once

#include <cstdint>

namespace quobex {

struct ServerProfile {
  std::int16_t users = 8;
  std::int16_t workstations = 8;
  std::int16_t interfaceCards = 1;
  std::int16_t driveMegabytes = 80;
  std::int16_t operatingSystemKilobytes = 384;
  std::int16_t cacheBlock = 4096;
  std::int16_t directoryEntries = 4992;
  friend bool operator==(const ServerProfile&, const ServerProfile&) = default;
};

struct RamRequirement {
  double kilobytes = 0;
  double megabytes = 0;
};

RamRequirement computeRamRequirement(const ServerProfile& profile);

// The same formula done one extended-precision operation after another, for
// every profile: the definition that computeRamRequirement's shortcuts keep
// to, bit for bit.
RamRequirement computeRamRequirementStepByStep(const ServerProfile& profile);

}  // namespace quobex
