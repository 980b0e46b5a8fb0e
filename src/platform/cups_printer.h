// The printers LPT1 to LPT3 reached through the CUPS print spooler: each
// opening is one job on the user's default destination, a plain-text
// document in UTF-8 converted from code page 437, streamed as the bytes
// come. Every call to the spooler gives up after a few seconds.
#pragma once

#include "console/channel_device.h"

namespace quobex {

inline constexpr const char* kPrintJobTitle = "QUOBEX report";

class CupsPrinterPort : public PrinterPort {
 public:
  PrinterOpening open(int printerNumber) override;
};

}  // namespace quobex
