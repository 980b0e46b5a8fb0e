// The machine's printers and file system, as the program's output channels
// use them.
#pragma once

#include <memory>

#include "console/channel_device.h"

namespace quobex {

struct MachineDevices {
  std::unique_ptr<PrinterPort> printers;  // the CUPS default destination
  std::unique_ptr<FileSystem> files;      // report files, replaced whole
};

MachineDevices makeMachineDevices();

}  // namespace quobex
