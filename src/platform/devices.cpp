/*
 * Creates the printer port and the report file system as new objects owned by the caller; the
 * overload taking the run's context passes on its stop and the destination.
 */
#include "platform/devices.h"

#include <utility>

#include "platform/printer/cups_printer.h"
#include "platform/report_file/file_system.h"

namespace quobex {

MachineDevices makeMachineDevices(RunContext& context, std::string printDestination) {
  return makeMachineDevices(context.stop(), std::move(printDestination));
}

MachineDevices makeMachineDevices(StopSource& stop, std::string printDestination) {
  return {std::make_unique<CupsPrinterPort>(stop, std::move(printDestination)),
          std::make_unique<ReportFileSystem>()};
}

}  // namespace quobex
