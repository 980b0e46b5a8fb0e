/*
 * Reads an amount of memory such as "1.5 MB" and finds the largest value of one parameter whose
 * computed requirement stays within it. readBudget gives the number, its unit and a tidy text, and
 * isWithin compares in that unit. mostWithin tries values on copies of the profile; when it finds
 * none, nothingFitsText words the reason from the lowest value.
 */
#include "app/budget.h"

#include <charconv>

#include "app/form.h"
#include "app/form_grid.h"
#include "app/shown_text.h"

namespace quobex {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "KB" or "MB" in either case; nothing for anything else.
std::optional<BudgetUnit> unitNamed(std::string_view name) {
  if (name.size() != 2 || (name[1] != 'b' && name[1] != 'B')) return std::nullopt;
  if (name[0] == 'k' || name[0] == 'K') return BudgetUnit::Kilobytes;
  if (name[0] == 'm' || name[0] == 'M') return BudgetUnit::Megabytes;
  return std::nullopt;
}

std::string shortestText(double value) {
  // The shortest form of a double takes at most 24 characters, so to_chars has room and its error
  // need not be looked at.
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string_view unitText(BudgetUnit unit) { return unit == BudgetUnit::Megabytes ? "MB" : "KB"; }

double inUnit(const RamRequirement& requirement, BudgetUnit unit) {
  return unit == BudgetUnit::Megabytes ? requirement.megabytes : requirement.kilobytes;
}

// The profile is taken by value, so the caller's own stays as it was.
ServerProfile withValue(ServerProfile profile, int field, std::int16_t value) {
  numberFieldValue(profile, field) = value;
  return profile;
}

}  // namespace

BudgetReading readBudget(std::string_view text) {
  const std::string_view given = withoutBlanks(text);
  const auto refuse = [&given] {
    return BudgetReading{{},
                         quoted(given) +
                             ": not an amount; an amount is kilobytes (1500, 1500 KB) or "
                             "megabytes with the unit (1.5 MB)"};
  };
  if (given.empty()) return {{}, "an amount is missing"};
  // The number is the leading run of digits and dots, so a sign leaves it empty and "-5 KB" is
  // refused below.
  std::size_t end = 0;
  while (end < given.size() && (isDigit(given[end]) || given[end] == '.')) ++end;
  const std::string_view number = given.substr(0, end);
  if (number.find_first_of("0123456789") == std::string_view::npos) return refuse();
  Budget budget;
  const auto [stop, error] = std::from_chars(number.data(), number.data() + number.size(),
                                             budget.amount, std::chars_format::fixed);
  // Both tests are needed: "1.2.3" parses without error but stops at the second dot, and a number
  // too large for a double reports an error.
  if (error != std::errc{} || stop != number.data() + number.size()) return refuse();
  const std::string_view unit = withoutBlanks(given.substr(end));
  if (!unit.empty()) {
    const std::optional<BudgetUnit> named = unitNamed(unit);
    if (!named) return refuse();
    budget.unit = *named;
  }
  // The digits stay as typed and only the spacing and unit are made uniform: "1.50mb" becomes
  // "1.50 MB".
  budget.text = std::string(number) + " " + std::string(unitText(budget.unit));
  return {budget, {}};
}

// An answer equal to the amount still fits. The requirement's own figure in that unit is compared,
// with no conversion here.
bool isWithin(const RamRequirement& requirement, const Budget& budget) {
  return inUnit(requirement, budget.unit) <= budget.amount;
}

// Every term grows with every parameter and rounding keeps that order, so the
// answer never falls as a value rises: the values that fit are a run from the
// lowest, and the last of them is found by halving.
std::optional<std::int16_t> mostWithin(const ServerProfile& profile, int field,
                                       const Budget& budget) {
  const auto values = reachableValues(field);
  std::size_t fitting = 0;  // values[0, fitting) fit
  std::size_t unknown = values.size();
  while (fitting < unknown) {
    // With four values of which two fit, middle is 2 and fails, then 1 and fits; fitting ends at 2
    // and values[1] is returned.
    const std::size_t middle = fitting + (unknown - fitting) / 2;
    if (isWithin(computeRamRequirement(withValue(profile, field, values[middle])), budget)) {
      fitting = middle + 1;
    } else {
      unknown = middle;
    }
  }
  if (fitting == 0) return std::nullopt;
  return values[fitting - 1];
}

// Meant for when mostWithin found nothing: the lowest value gives the smallest answer, so showing
// that one explains why no other can fit.
std::string nothingFitsText(const ServerProfile& profile, int field, const Budget& budget) {
  const std::int16_t lowest = reachableValues(field).front();
  const RamRequirement requirement = computeRamRequirement(withValue(profile, field, lowest));
  return "no value of " + std::string(parameterName(field)) + " keeps the answer within " +
         budget.text + ": at its lowest, " + std::to_string(lowest) + ", the answer is " +
         shortestText(inUnit(requirement, budget.unit)) + " " + std::string(unitText(budget.unit));
}

}  // namespace quobex
