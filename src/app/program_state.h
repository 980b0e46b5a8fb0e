// Everything the program keeps for the whole run, owned by the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "app/form_value_texts.h"
#include "calc/output_destination.h"
#include "calc/ram_formula.h"

namespace quobex {

struct ProgramState {
  ServerProfile profile;
  std::string destinationText = "Screen Only";
  OutputDestination destination = OutputDestination::ScreenOnly;
  std::string customerName;
  std::int16_t currentField = 0;
  bool firstPass = true;
  FormValueTexts valueTexts;
};

}  // namespace quobex
