// The report's bytes as its layout gives them line by line, built
// independently of the report writer, for the tests to compare against.
#pragma once

#include <string>
#include <vector>

#include "calc/ram_formula.h"

namespace quobex::testing {

// Puts a report together from literal texts: expectedReportLines fills the lines by index,
// joinedLines ends each with CR LF, and the two report functions supply the figures and value
// texts for one profile each. The figures are written out, not computed, so a change in the
// formula or the number format shows up as a difference.
inline const ServerProfile kAllHighs{999, 250, 6, 1200, 2048, 4096, 25344};

// The seven profile values with their brackets and units.
inline const std::vector<std::string> kStartValueTexts{
    "[   8 ]", "[   8 ]", "[ 1 ]", "[   80 ] Mb", "[  384 ] K", "[ 4096 ]", "[  4992 ]"};
inline const std::vector<std::string> kHighValueTexts{
    "[ 999 ]", "[ 250 ]", "[ 6 ]", "[ 1200 ] Mb", "[ 2048 ] K", "[ 4096 ]", "[ 25344 ]"};

// The 33 lines, without their line ends.
inline std::vector<std::string> expectedReportLines(const std::string& customer,
                                                    const std::string& megabytes,
                                                    const std::string& kilobytes,
                                                    const std::vector<std::string>& values) {
  const auto spaces = [](std::size_t count) { return std::string(count, ' '); };
  // Lines not assigned below stay empty and still get their line end.
  std::vector<std::string> lines(33);
  lines[3] = spaces(33) + "QUOBEX";
  lines[5] = spaces(33) + "by KZT";
  lines[8] = "Customer:  " + customer;
  lines[12] = "RAM required for the server in this system is  " + megabytes + " Megabytes";
  lines[13] = spaces(43) + "or  " + kilobytes + "  Kilobytes";
  lines[19] = spaces(29) + "System Profile:";
  const char* labels[] = {"Network Users:",           "Workstations",
                          "Network Interface Cards",  "Size of Server Drive(s)",
                          "Network Operating System", "Size of Cache Block",
                          "Directory Entries"};
  for (std::size_t i = 0; i < 7; ++i) {
    const std::string label = labels[i];
    // Pads so that the value starts after 56 characters: "Network Users:" has 14, so 22 spaces
    // follow it. A label over 36 characters would make the unsigned count wrap round.
    lines[22 + i] = spaces(20) + label + spaces(56 - 20 - label.size()) + values[i];
  }
  lines[31] = "Additional RAM is used for Cache Buffers (!)";
  // The form feed is a line of its own, so the report ends with "\f\r\n".
  lines[32] = "\f";
  return lines;
}

inline std::string joinedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline std::string expectedStartReport(const std::string& customer) {
  // The leading spaces belong to the fixed-width numbers, six characters for megabytes and five
  // for kilobytes.
  return joinedLines(expectedReportLines(customer, " 0.744", "  744", kStartValueTexts));
}

inline std::string expectedHighReport(const std::string& customer) {
  return joinedLines(expectedReportLines(customer, " 8.823", " 8823", kHighValueTexts));
}

}  // namespace quobex::testing
