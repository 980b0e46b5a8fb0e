// The answer for one profile as the command line writes it: the screen's two
// result lines, JSON, or CSV rows.
#pragma once

#include <string>

#include "calc/ram_formula.h"

namespace quobex {

// The screen's "RAM required = ... MegaBytes" and "(or ... kilobytes)" lines,
// each trimmed of its blanks at both ends and ended by a line feed.
std::string answerText(const RamRequirement& requirement);

// One JSON object on one line: the profile, the exact kilobytes and
// megabytes (shortest round-trip form) and both as the screen shows them.
std::string answerJson(const ServerProfile& profile, const RamRequirement& requirement);

// The header row naming the seven parameters, kilobytes and megabytes.
std::string csvHeader();
// One row: the profile, then kilobytes and megabytes as exact doubles.
void appendCsvRow(std::string& out, const ServerProfile& profile,
                  const RamRequirement& requirement);

}  // namespace quobex
