// The one-page written report: header, customer, requirement and the system
// profile, 33 lines through output channel 1 on the printer or into
// QUOBEX.TXT, ending with a form feed.
#pragma once

#include <string>

#include "calc/output_destination.h"
#include "calc/ram_formula.h"
#include "console/output_channel.h"

namespace quobex {

// Opens channel 1 on "lpt1:" for the printer or on "quobex.txt" for the
// report file, writes the report statement by statement and closes the
// channel. Screen Only writes nothing.
void writeReport(OutputChannels& channels, OutputDestination destination,
                 const std::string& customerName, const RamRequirement& requirement,
                 const ServerProfile& profile);

}  // namespace quobex
