// Everything the program keeps for the whole run, owned by the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "calc/ram_formula.h"

namespace quobex {

enum OutputDestination : std::int16_t {
  kScreenOnly = 1,
  kScreenAndPrinter = 2,
  kReportFile = 3,
};

struct ProgramState {
  ServerProfile profile;
  std::string destinationText = "Screen Only";
  std::int16_t destination = kScreenOnly;
  std::string customerName;
  std::int16_t currentField = 0;
  bool firstPass = true;
};

}  // namespace quobex
