// The box that asks for the customer's name on the first pass.
#pragma once

#include <string>

#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

void askCustomerName(TextScreen& screen, KeyReader& keys, int column, std::string& customerName);

}  // namespace quobex
