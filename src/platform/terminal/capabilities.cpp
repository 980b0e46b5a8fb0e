#include "platform/terminal/capabilities.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/system/small_file.h"
#include "platform/terminal/key_sequences.h"
#include "platform/terminal/terminfo_entry.h"

namespace quobex {

namespace {

// The largest compiled entry read; real ones are a few kilobytes.
constexpr std::size_t kLargestEntry = 1 << 16;

// The key strings looked up: every capability the table of key sequences
// names (the PC's keys and their SHIFT, ALT and CTRL forms where terminfo has
// names for them).
const std::span<const char* const> kKeyNames = terminfoKeyNames();

std::string_view environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string stringOf(const TerminfoEntry& entry, const char* name) {
  return std::string(entry.string(name).value_or(std::string_view()));
}

// The parts joined, in one allocation.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text += part;
  return text;
}

TerminalCapabilities capabilitiesIn(const TerminfoEntry& entry) {
  const auto text = [&entry](const char* name) { return stringOf(entry, name); };
  TerminalCapabilities capabilities;
  capabilities.cursorAddressing = !text("cup").empty();
  capabilities.backgroundColourErase = entry.flag("bce");
  capabilities.colours = std::max(entry.number("colors"), 0);
  // RGB is a flag in most entries, the bits per colour in some.
  capabilities.trueColour = entry.flag("RGB") || entry.number("RGB") > 0;
  capabilities.cursorStyleReset = text("Se");
  capabilities.wrapsAfterLastColumn = entry.flag("am") && entry.flag("xenl");
  capabilities.columnAddress = text("hpa") == "\x1b[%i%p1%dG";
  capabilities.keypadTransmitOn = text("smkx");
  capabilities.keypadTransmitOff = text("rmkx");
  // Room for every key the table names: one allocation for the form's run.
  capabilities.keys.reserve(kKeyNames.size());
  for (const char* name : kKeyNames) {
    std::string bytes = text(name);
    if (!bytes.empty()) capabilities.keys.push_back({name, std::move(bytes)});
  }
  return capabilities;
}

}  // namespace

std::vector<std::string> terminfoPaths(std::string_view name, const TerminfoPlaces& places) {
  // A name that could reach outside a directory of entries names none.
  if (name.empty() || name.find('/') != std::string_view::npos || name[0] == '.') return {};
  // Each directory, as its path and what follows it.
  std::vector<std::pair<std::string_view, std::string_view>> directories;
  if (!places.terminfo.empty()) directories.emplace_back(places.terminfo, "");
  if (!places.home.empty()) directories.emplace_back(places.home, "/.terminfo");
  for (std::string_view dirs = places.terminfoDirs; !places.terminfoDirs.empty();) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    directories.emplace_back(dir.empty() ? std::string_view("/usr/share/terminfo") : dir, "");
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    directories.emplace_back(dir, "");
  }
  // Each directory holds an entry under its first character, or that
  // character's two hexadecimal digits where names must not differ by case.
  constexpr char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(name[0]);
  const char hex[] = {kHex[first >> 4], kHex[first & 15]};
  std::vector<std::string> paths;
  for (const auto& [dir, suffix] : directories) {
    for (const std::string_view sub : {name.substr(0, 1), std::string_view(hex, 2)}) {
      paths.push_back(joined({dir, suffix, "/", sub, "/", name}));
    }
  }
  return paths;
}

std::optional<TerminalCapabilities> readTerminalCapabilities(const char* term) {
  if (term == nullptr) term = std::getenv("TERM");
  if (term == nullptr) return std::nullopt;
  const TerminfoPlaces places{environmentValue("TERMINFO"), environmentValue("HOME"),
                              environmentValue("TERMINFO_DIRS")};
  for (const std::string& path : terminfoPaths(term, places)) {
    std::string bytes = smallFileBytes(path, kLargestEntry);
    if (bytes.empty()) continue;
    const std::optional<TerminfoEntry> entry = TerminfoEntry::parse(std::move(bytes));
    // A generic or a hard-copy entry describes no screen the program can use.
    if (!entry || entry->flag("gn") || entry->flag("hc")) return std::nullopt;
    return capabilitiesIn(*entry);
  }
  return std::nullopt;
}

}  // namespace quobex
