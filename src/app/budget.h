// An amount of RAM the answer must stay within (--within, a batch's
// `within` column), and the largest value of one parameter that keeps it
// there (--most).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/ram_formula.h"

namespace quobex {

enum class BudgetUnit { Kilobytes, Megabytes };

struct Budget {
  double amount = 0;
  BudgetUnit unit = BudgetUnit::Kilobytes;
  std::string text;  // as it is shown: "1500 KB", "1.5 MB"
};

struct BudgetReading {
  Budget budget;
  std::string error;  // empty: the amount is good
};

// A decimal amount with an optional unit after it, blanks allowed around and
// between: "1500" and "1500 KB" are kilobytes, "1.5MB" megabytes (the unit
// in either case). The error is one line without the option or column:
// "'1.5 GB': not an amount; ...".
BudgetReading readBudget(std::string_view text);

// The answer is within the amount, in the amount's own unit.
bool isWithin(const RamRequirement& requirement, const Budget& budget);

// The largest value of `field` on its grid whose answer stays within the
// budget, the other parameters as in `profile`; nothing when even the lowest
// does not.
std::optional<std::int16_t> mostWithin(const ServerProfile& profile, int field,
                                       const Budget& budget);

// Why nothing fits: "no value of users keeps the answer within 300 KB: at
// its lowest, 1, the answer is 336.356000430882 KB".
std::string nothingFitsText(const ServerProfile& profile, int field, const Budget& budget);

}  // namespace quobex
