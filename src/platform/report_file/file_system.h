// Report files on the real file system. A regular file keeps what it is:
// where renaming a new file over it keeps the file's identity (one link, its
// owner and group, no extended attributes or ACLs, a directory the user may
// write), the new content goes into an unnamed file beside it that replaces
// it only when complete; otherwise the old content is kept in memory, the
// file is rewritten in place, and the old bytes are put back if that fails.
// Either way a failure leaves the previous file exactly as it was (or, where
// the old bytes cannot be put back either, says so), and no temporary file
// is left; a process killed while writing leaves one only in the instant
// between naming its new report and renaming it, or where the file system
// makes no unnamed files, and the next report removes it. The kernel follows
// symbolic links, with its own protections, and a link has the file it
// points to written; a device or a FIFO is written where it is.
#pragma once

#include "console/channel_device.h"

namespace quobex {

class ReportFileSystem : public FileSystem {
 public:
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& path) override;
};

}  // namespace quobex
