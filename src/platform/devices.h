// The machine's printers and file system, as the program's output channels
// use them.
#pragma once

#include <memory>
#include <string>

#include "console/channel_device.h"
#include "platform/system/stop.h"

namespace quobex {

struct MachineDevices {
  std::unique_ptr<PrinterPort> printers;  // a CUPS destination
  std::unique_ptr<FileSystem> files;      // report files, replaced whole
};

// The printers print on the destination named, or on the user's default
// when none is; their waits end at the stop.
MachineDevices makeMachineDevices(StopSource& stop, std::string printDestination = {});

}  // namespace quobex
