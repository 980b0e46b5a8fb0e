// The answer for one profile as the command line writes it: the screen's two
// result lines, JSON, or CSV cells, with the formula's terms (--explain) and
// the value found by --most where they were asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calc/ram_formula.h"
#include "calc/ram_terms.h"

namespace quobex {

// The value --most found: which parameter, and the amount it stays within
// ("1.5 MB"), which outlives the answer.
struct MostFound {
  int field = 0;
  std::string_view within;
};

struct Answer {
  ServerProfile profile;
  RamRequirement requirement;
  std::optional<RamTerms> terms;  // --explain
  std::optional<MostFound> most;  // --most
};

// The answer for a profile, its terms with them when `explain` is asked.
Answer answerFor(const ServerProfile& profile, bool explain);

// The screen's "RAM required = ... MegaBytes" and "(or ... kilobytes)" lines,
// each trimmed of its blanks at both ends and ended by a line feed; before
// them the value --most found, after them the terms of the sum.
std::string answerText(const Answer& answer);

// One JSON object on one line: the profile, the exact kilobytes and
// megabytes (shortest round-trip form), both as the screen shows them, and
// "terms" and "most" where the answer has them.
std::string answerJson(const Answer& answer);
// The same members without the braces, for a batch's rows.
void appendJsonMembers(std::string& out, const Answer& answer);
// A JSON string: quotes, backslashes and control characters escaped; a byte
// that is not UTF-8 becomes U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

// The answer's CSV columns: the seven parameters, the amount --most stayed
// within, kilobytes and megabytes, and the nine terms (kb_entries ...).
struct CsvColumns {
  bool within = false;
  bool terms = false;
};
// The column names, comma-separated, without a line end.
std::string csvColumnNames(const CsvColumns& columns);
// The answer's cells, comma-separated, without a line end.
void appendCsvCells(std::string& out, const Answer& answer, const CsvColumns& columns);
// A CSV cell holding `text`: between double quotes (doubled inside) where it
// holds a comma, a quote, a line end or blanks at either end.
void appendCsvText(std::string& out, std::string_view text);

// The name of answer column `index` (0 kilobytes, 1 megabytes, 2 error, then
// the terms' kb_ columns), and how many there are: the columns an earlier
// output holds that a batch reads back and works out again.
inline constexpr int kAnswerColumnCount = 3 + kRamTermCount;
std::string_view answerColumnName(int index);

// One CSV answer: the header and one row, with an empty error column, as a
// batch of that one profile gives it.
std::string answerCsv(const Answer& answer);

}  // namespace quobex
