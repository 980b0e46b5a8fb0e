// Where the answer of a calculation goes, as the form's last field chooses it.
#pragma once

#include <cstdint>

namespace quobex {

enum class OutputDestination : std::int16_t {
  ScreenOnly = 1,        // "Screen Only"
  ScreenAndPrinter = 2,  // "Screen & Printer": the report is printed
  ReportFile = 3,        // "File QUOBEX.TXT": the report goes into QUOBEX.TXT
};

// The destinations that get a written report besides the screen.
constexpr bool wantsReport(OutputDestination destination) {
  return destination == OutputDestination::ScreenAndPrinter ||
         destination == OutputDestination::ReportFile;
}

}  // namespace quobex
