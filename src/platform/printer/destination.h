// Which queue of the spooler the report goes to, when the command did not
// name one: the user's default as libcups finds it, else the spooler's.
#pragma once

#include <optional>
#include <string>

#include "console/channel_device.h"
#include "platform/printer/session.h"

namespace quobex {

// The user's own default: LPDEST, PRINTER (but not "lp"), then the default
// set with lpoptions, the user's file before the system's. A "/instance"
// part names options only. Empty when there is none.
std::string userDefaultDestination();

// The user's default destination, else the spooler's; nothing, with the
// reason in `status`, when there is neither.
std::optional<std::string> defaultDestination(SpoolerSession& session, DeviceStatus& status);

}  // namespace quobex
