// What an error number of the operating system means for a printer or a
// report file, in the terms the output channel understands.
#pragma once

#include "console/channel_device.h"

namespace quobex {

DeviceCondition conditionOfErrno(int error);

}  // namespace quobex
