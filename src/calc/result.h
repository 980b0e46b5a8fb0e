// The question before a calculation, the two result lines, and the report
// for the destinations that ask for one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "calc/output_destination.h"
#include "calc/ram_formula.h"
#include "console/key_reader.h"
#include "console/text_screen.h"

namespace quobex {

// The two result lines as the screen writes them from column 20: the text
// before the number, the number's picture, the text after it.
struct ResultLine {
  std::string_view before;
  std::string_view picture;
  std::string_view after;
};
inline constexpr ResultLine kMegabytesLine{"     RAM required = ", "##.###", " MegaBytes       "};
inline constexpr ResultLine kKilobytesLine{"           (or ", "#####",
                                           " kilobytes)               "};

// Writes the report for the printer or the report file.
using ReportWriter =
    std::function<void(OutputDestination destination, const std::string& customerName,
                       const RamRequirement& requirement, const ServerProfile& profile)>;

// Asks "Ready to Calculate using these Values?"; on "y", "Y" or ENTER shows
// the requirement on rows 22 and 23, has the report written for the
// destinations that want one, and waits for any key.
void confirmAndShow(TextScreen& screen, KeyReader& keys, const ServerProfile& profile,
                    OutputDestination destination, const std::string& customerName,
                    const ReportWriter& writeReport);

// True for the answers that mean yes: ENTER alone, or "y" / "Y".
bool isYes(const std::string& answer);

}  // namespace quobex
