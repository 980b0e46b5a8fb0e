// The standard terminfo capabilities, by their short names ("am", "colors",
// "cup"), at their place in a compiled entry.
#pragma once

#include <string_view>

namespace quobex {

// The capability's place among the standard booleans, numbers or strings;
// -1 for a name that is not standard (an extended capability's, perhaps).
int standardFlagIndex(std::string_view name);
int standardNumberIndex(std::string_view name);
int standardStringIndex(std::string_view name);

// Each list's names, in that order, each followed by one space.
std::string_view standardFlagNames();
std::string_view standardNumberNames();
std::string_view standardStringNames();

}  // namespace quobex
