// The nine terms the RAM formula adds, each in kilobytes, for an answer that
// explains itself.
#pragma once

#include <array>

#include "calc/ram_formula.h"

namespace quobex {

// In the order the terms are listed: directory entries, cache block, server
// drive, users (slots), workstations, users (buffers), users (tables),
// network interface cards, network operating system.
inline constexpr int kRamTermCount = 9;

struct RamTerms {
  std::array<double, kRamTermCount> kilobytes{};
  // Their sum, added as the formula adds them: the workstation and buffer
  // terms rounded together, the table and card terms rounded together, then
  // the whole in extended precision, rounded once.
  double sum = 0;
};

RamTerms computeRamTerms(const ServerProfile& profile);

}  // namespace quobex
