// The printers LPT1 to LPT3 reached through the CUPS print spooler: each
// opening is one job on the destination given, else on the user's default
// destination, a plain-text document in UTF-8 converted from code page 437.
// The job is made with its whole document when the channel closes, so the
// spooler never holds one of the program's jobs without it. libcups is
// loaded at the first opening. Everything the spooler is asked for one
// report ends within kSpoolerBound; a stop ends every wait at once, and
// the program (stopOnSignal).
#pragma once

#include <chrono>
#include <string>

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
  // An empty destination: the user's default, else the spooler's.
  explicit CupsPrinterPort(StopSource& stop, std::string destination = {})
      : stop_(stop), destination_(std::move(destination)) {}

  PrinterOpening open(int printerNumber) override;

 private:
  StopSource& stop_;
  std::string destination_;
  CupsLibraryOnDemand cups_;
};

}  // namespace quobex
