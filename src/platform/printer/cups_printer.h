// The printers LPT1 to LPT3 reached through the CUPS print spooler: each
// opening is one job on the user's default destination, a plain-text
// document in UTF-8 converted from code page 437. libcups is loaded at the
// first opening. Everything the spooler is asked for one report ends within
// kSpoolerBound; a signal that ends the program ends every wait at once.
#pragma once

#include <chrono>
#include <optional>

#include "console/channel_device.h"
#include "platform/printer/cups_library.h"
#include "platform/system/stop.h"

namespace quobex {

inline constexpr const char* kPrintJobTitle = "QUOBEX report";
// All the talk with the spooler for one report, from the first request to
// the last answer.
inline constexpr std::chrono::milliseconds kSpoolerBound{5000};
// How long a job the spooler confirmed is followed, at most, for a fault.
inline constexpr std::chrono::milliseconds kJobFollowBound{2000};

class CupsPrinterPort : public PrinterPort {
 public:
  // Every wait for the spooler watches the stop.
  explicit CupsPrinterPort(StopSource& stop) : stop_(stop) {}
  PrinterOpening open(int printerNumber) override;

 private:
  StopSource& stop_;
  std::optional<CupsLibrary> cups_;
};

}  // namespace quobex
