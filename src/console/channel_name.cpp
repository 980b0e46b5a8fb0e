/*
 * Looks up device names in a constant table and turns disk file names into full paths.
 * deviceOptionsEmpty relies on the five characters that deviceOfName has checked. fullFilePath
 * checks each component of the name before it joins directory and name. Nothing here touches the
 * file system, so a returned path may still fail to open.
 */
#include "console/channel_name.h"

#include <algorithm>
#include <array>

namespace quobex {

namespace {

// The names held in the rows: the table needs no relocation when the program
// is loaded.
struct NamedDevice {
  // Four letters and the terminating null, which ends the text compared in deviceOfName.
  char name[5];
  DeviceName device;
};

constexpr std::array<NamedDevice, 9> kDeviceNames{{
    {"KYBD", DeviceName::Keyboard},
    {"SCRN", DeviceName::Screen},
    {"CONS", DeviceName::Console},
    {"COM1", DeviceName::Com1},
    {"COM2", DeviceName::Com2},
    {"LPT1", DeviceName::Lpt1},
    {"LPT2", DeviceName::Lpt2},
    {"LPT3", DeviceName::Lpt3},
    {"PIPE", DeviceName::Pipe},
}};

constexpr std::string_view kForbiddenInName = "\"+,:;<=>[]|*?";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// One component of the name: no control character, none of the forbidden
// characters, at most one full stop (the directory names "." and ".." aside).
bool componentWellFormed(std::string_view component) {
  if (component == "." || component == "..") return true;
  for (const char c : component) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) < 32) return false;
    if (kForbiddenInName.find(c) != std::string_view::npos) return false;
  }
  return std::count(component.begin(), component.end(), '.') <= 1;
}

bool nameWellFormed(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    // Empty components pass, so "/A", "A//B" and "A/" are all well formed.
    if (!componentWellFormed(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string upperCaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

DeviceName deviceOfName(std::string_view name) {
  // The length test must come first: it keeps name[4] in range.
  if (name.size() < 5 || name[4] != ':') return DeviceName::None;
  const std::string prefix = upperCaseText(name.substr(0, 4));
  for (const NamedDevice& named : kDeviceNames) {
    if (std::string_view(named.name) == prefix) return named.device;
  }
  return DeviceName::None;
}

int printerNumberOf(DeviceName device) {
  switch (device) {
    case DeviceName::Lpt1:
      return 1;
    case DeviceName::Lpt2:
      return 2;
    case DeviceName::Lpt3:
      return 3;
    default:
      return 0;
  }
}

bool deviceOptionsEmpty(std::string_view name) {
  // Throws std::out_of_range for a name under five characters; "LPT1:" alone counts as blank.
  const std::string_view options = name.substr(5);
  return std::all_of(options.begin(), options.end(), [](char c) { return c == ' '; });
}

std::optional<std::string> fullFilePath(std::string_view name, std::string_view directory) {
  if (!nameWellFormed(name)) return std::nullopt;
  std::string path;
  if (!isSeparator(name.front())) {
    path = directory;
    if (path.empty() || path.back() != '/') path += '/';
  }
  // Directories keep their case on this file system; the file's own name
  // is upper-cased.
  std::string given(name);
  std::replace(given.begin(), given.end(), '\\', '/');
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0: the whole name is the
  // file's. With directory "/home", "sub\report.txt" has nameStart 4 and becomes
  // "/home/sub/REPORT.TXT".
  const std::size_t nameStart = given.find_last_of('/') + 1;
  path += given.substr(0, nameStart) + upperCaseText(given.substr(nameStart));
  return path;
}

}  // namespace quobex
