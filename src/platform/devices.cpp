#include "platform/devices.h"

#include "platform/printer/cups_printer.h"
#include "platform/report_file/file_system.h"

namespace quobex {

MachineDevices makeMachineDevices() {
  return {std::make_unique<CupsPrinterPort>(), std::make_unique<ReportFileSystem>()};
}

}  // namespace quobex
