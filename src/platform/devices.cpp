#include "platform/devices.h"

#include "platform/printer/cups_printer.h"
#include "platform/report_file/file_system.h"

namespace quobex {

MachineDevices makeMachineDevices(RunContext& context) {
  return makeMachineDevices(context.stop());
}

MachineDevices makeMachineDevices(StopSource& stop) {
  return {std::make_unique<CupsPrinterPort>(stop), std::make_unique<ReportFileSystem>()};
}

}  // namespace quobex
