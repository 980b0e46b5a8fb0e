// The machine's printers and file system, as the program's output channels
// use them, made from the run's context: every wait for a device watches
// its stop.
#pragma once

#include <memory>
#include <string>

#include "console/channel_device.h"
#include "platform/run_context.h"

namespace quobex {

struct MachineDevices {
  std::unique_ptr<PrinterPort> printers;  // a CUPS destination
  std::unique_ptr<FileSystem> files;      // report files, replaced whole
};

// The printers print on the destination named, or on the user's default
// when none is.
MachineDevices makeMachineDevices(RunContext& context, std::string printDestination = {});
// The same for a stop of the caller's own (tests).
MachineDevices makeMachineDevices(StopSource& stop, std::string printDestination = {});

}  // namespace quobex
