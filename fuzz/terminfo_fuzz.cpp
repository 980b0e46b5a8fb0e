// Compiled terminfo entries of arbitrary bytes: read without a read past
// them, and every capability the entry names looked up.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/terminal/terminfo_entry.h"
#include "platform/terminal/terminfo_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entry =
      quobex::TerminfoEntry::parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!entry) return 0;
  std::size_t seen = entry->names().size();
  // Each name is asked for as a flag, a number and a string, whichever list it came from, so
  // lookups of the wrong kind are exercised as well.
  const auto lookUp = [&](std::string_view name) {
    seen += entry->flag(name) ? 1 : 0;
    seen += static_cast<std::size_t>(entry->number(name) + 1);
    if (const auto value = entry->string(name)) seen += value->size();
  };
  for (const std::string_view list : {quobex::standardFlagNames(), quobex::standardNumberNames(),
                                      quobex::standardStringNames()}) {
    std::istringstream in{std::string(list)};
    for (std::string name; in >> name;) lookUp(name);
  }
  for (const std::string_view name : entry->extendedNames()) lookUp(name);
  // The volatile store makes the sum observable: an optimizing build has to compute it and so
  // cannot drop the lookups that feed it.
  static volatile std::size_t kept;
  kept = seen;
  return 0;
}
