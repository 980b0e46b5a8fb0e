// Temporary files of a report: ".NAME.xxxxxxxx" beside it, each locked for as
// long as a process writes it, so a stale one, left by a process killed while
// writing, is known by its free lock and removed.
#pragma once

#include <string>

#include "console/channel_device.h"
#include "platform/report_file/io.h"

namespace quobex {

// Removes the temporary files of the report `name` that a process killed
// while writing left behind: the user's own, that no running process holds.
void removeStaleTemporaries(int directory, const std::string& name);

// A new file in the directory, locked: an unnamed one where the file system
// makes them (nothing is left if the process dies), else one under a
// temporary name. `temporary` is empty for an unnamed file.
DeviceStatus createTemporary(int directory, const std::string& name, Descriptor& file,
                             std::string& temporary);

// Gives an unnamed file a temporary name in the directory.
DeviceStatus nameTemporary(int directory, const std::string& name, int fd, std::string& temporary);

}  // namespace quobex
