// Where the command line's report goes: a file the user names, an open
// descriptor a path names (/dev/stdout and its kin), or standard output.
// Each takes the place of QUOBEX.TXT under the same output channel and report
// writer as "File QUOBEX.TXT".
#pragma once

#include <string>
#include <string_view>

#include "console/channel_device.h"

namespace quobex {

// The descriptor a path names: 0, 1 and 2 for /dev/stdin, /dev/stdout and
// /dev/stderr, N for /dev/fd/N and /proc/self/fd/N; -1 for any other path.
int descriptorNamedBy(std::string_view path);

// Opens `path` through the machine's report files whatever name the channel
// was opened on: the same replacement of the whole file and the same
// failures as QUOBEX.TXT. A relative path is taken from the current
// directory. A path that names an open descriptor is that descriptor,
// written where it is and never replaced.
class NamedReportFile : public FileSystem {
 public:
  NamedReportFile(FileSystem& files, std::string path);
  // The directory the report file lies in; the channel's own name in it is
  // not used.
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& channelPath) override;

 private:
  FileSystem& files_;
  std::string path_;
};

// An open descriptor as the report file (standard output by default): the
// bytes are written as they come, at the descriptor's own position (at the
// end where it was opened for appending); what was written stays, as on a
// device.
class DescriptorReport : public FileSystem {
 public:
  explicit DescriptorReport(int fd = 1) : fd_(fd) {}
  // The current directory is not needed: the descriptor has no path.
  DeviceStatus currentDirectory(std::string& directory) override;
  FileOpening open(const std::string& channelPath) override;

 private:
  int fd_;
};

}  // namespace quobex
