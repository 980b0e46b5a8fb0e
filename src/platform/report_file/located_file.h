// A user's path opened the way the kernel sees it: every symbolic link on the
// way is followed by the kernel, so its own protections apply (permissions
// at each step, fs.protected_symlinks), and the file it reached is from then
// on known by its descriptor alone, never looked up by its path again.
#pragma once

#include <sys/stat.h>

#include <string>

#include "console/channel_device.h"
#include "platform/report_file/io.h"

namespace quobex {

struct PathParts {
  std::string directory;
  std::string name;
};

// "a/b/c" is {"a/b", "c"}; a name alone lies in ".".
PathParts splitPath(const std::string& path);

// The file a path names, reached by the kernel: a descriptor that only
// locates it (nothing is opened, no device is touched) and its status.
struct LocatedFile {
  Descriptor located;
  struct stat info {};
};

// Locates the file `path` names; `found` is false when there is none (the
// path, or a link at its end, names nothing).
DeviceStatus locateFile(const std::string& path, LocatedFile& file, bool& found);

// Opens the located file itself for `flags` (O_WRONLY, O_RDWR, ...), whatever
// its path names by now.
DeviceStatus reopenFile(const LocatedFile& file, const std::string& path, int flags,
                        Descriptor& opened);

// A directory, opened to work in it, and a name in it.
struct FileEntry {
  Descriptor directory;
  std::string name;
};

// The directory entry that is the located file itself, not a link to it:
// where the path put it, else where the kernel says the open file lies.
// False when neither holds it (a name on the way changed, the file has no
// name left, or the system cannot say where it lies).
bool findEntry(const LocatedFile& file, const PathParts& given, FileEntry& entry);

}  // namespace quobex
