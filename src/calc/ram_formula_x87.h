// The RAM formula with each operation done by the processor's 80-bit unit
// (x86-64 only): single-precision constants, each term rounded to a double.
// The reference the portable extended arithmetic is checked and timed
// against; the program itself never calls it.
#pragma once

#if defined(__x86_64__)

#include <cstdint>

#include "calc/ram_formula.h"

namespace quobex {

inline RamRequirement hardwareRamRequirement(const ServerProfile& p) {
  using L = long double;
  const auto term = [](L value) { return static_cast<L>(static_cast<double>(value)); };
  const auto userSlots = static_cast<std::int16_t>(p.users * 25);
  const auto workstationSlots = static_cast<std::int16_t>(p.workstations * 20);
  const L t1 = term(L(p.directoryEntries) * L(40.0f) / L(1000.0f));
  const L t2 = term(L(p.cacheBlock) * L(0.008f));
  const L t3 = term(L(p.driveMegabytes));
  const L t4 = term(L(userSlots) * L(0.056f));
  const L t5 = term(L(workstationSlots) / L(1000.0f));
  const L t6 = term(L(p.users) * L(0.8f));
  const L t7 = term(t5 + t6);
  const L t8 = term(L(p.users) * L(2.26f));
  const L t9 = term(L(p.interfaceCards) * L(11.3f));
  const L t10 = term(t8 + t9);
  const L sum = t1 + t2 + t3 + t4 + t7 + t10 + L(p.operatingSystemKilobytes);
  RamRequirement requirement;
  requirement.kilobytes = static_cast<double>(sum);
  requirement.megabytes = static_cast<double>(L(requirement.kilobytes) / L(1000.0));
  return requirement;
}

}  // namespace quobex

#endif
