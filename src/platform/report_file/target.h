// Where the command line's report goes: a file the user names, or standard
// output. Both take the place of QUOBEX.TXT under the same output channel
// and report writer as "File QUOBEX.TXT".
#pragma once

#include <string>

#include "console/channel_device.h"

namespace quobex {

// Opens `path` through the machine's report files whatever name the channel
// was opened on: the same replacement of the whole file and the same
// failures as QUOBEX.TXT. A relative path is taken from the current
// directory.
class NamedReportFile : public FileSystem {
 public:
  NamedReportFile(FileSystem& files, std::string path);
  // The channel resolves its own name against this; that name is not used.
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& channelPath) override;

 private:
  FileSystem& files_;
  std::string path_;
};

// Standard output as the report file: the bytes are written as they come;
// what was written stays, as on a device.
class StandardOutputReport : public FileSystem {
 public:
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& channelPath) override;
};

}  // namespace quobex
