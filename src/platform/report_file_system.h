// Report files on the real file system. A regular file is never written in
// place: its new content goes to a temporary file in the same directory that
// replaces it, keeping its permission bits, only when the report is
// complete, so a failure leaves the previous file exactly as it was. A
// symbolic link has the file it points to replaced; a device or a FIFO is
// written in place.
#pragma once

#include "console/channel_device.h"

namespace quobex {

class ReportFileSystem : public FileSystem {
 public:
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& path) override;
};

}  // namespace quobex
