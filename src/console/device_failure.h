// Which numbered failure a device's report becomes.
#pragma once

#include "console/channel_device.h"

namespace quobex {

// The operation during which a device reported a fault.
enum class DevicePhase { OpenPrinter, PrinterOutput, OpenFile, FileOutput };

int failureForDevice(DeviceStatus status, DevicePhase phase);

}  // namespace quobex
