// Temporary files of a report: ".NAME.xxxxxxxx" beside it, each locked for as
// long as a process writes it, so a stale one, left by a process killed while
// writing, is known by its free lock and removed. A named temporary is locked
// before it is used and, once locked, checked to be still there: one that a
// cleaner took in the instant between its creation and its lock is given up
// for another name.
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

// Gives the open file `fd` the name `name` in the directory; 0 or the errno
// (EEXIST when the name is taken).
int linkFile(int directory, int fd, const std::string& name);

// Gives an unnamed file a temporary name in the directory.
DeviceStatus nameTemporary(int directory, const std::string& name, int fd, std::string& temporary);

}  // namespace quobex
