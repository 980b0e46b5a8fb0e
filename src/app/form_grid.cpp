/*
 * Works out which values the form's number fields can show and checks text against them. The first
 * lookup walks every field from the default profile with the form's own step rule, and the result,
 * a sorted list and a set of bits per field, is kept for the rest of the run. isReachable asks the
 * set; nearestValues and acceptedValuesText read the list and count on its order.
 * readParameterValue joins them: it parses, checks, and on a refusal names values that would be
 * taken.
 */
#include "app/form_grid.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <limits>
#include <vector>

#include "app/form.h"
#include "app/shown_text.h"

namespace quobex {

namespace {

constexpr std::array<std::string_view, kNumberFieldCount> kParameterNames{
    "users", "workstations", "cards", "drive", "nos", "cache", "entries"};

// From the start value, RIGHT until the field comes back to it: every value
// the form can show. The walk is bounded by the number of 16-bit values.
std::vector<std::int16_t> walkField(int field) {
  ServerProfile start;
  const std::int16_t first = numberFieldValue(start, field);
  std::vector<std::int16_t> values{first};
  std::int16_t value = steppedFieldValue(field, first, 1);
  // Without the bound, a start value the steps never come back to would keep the walk going. The
  // repeats such a walk gathers go out below, where unique needs equal values side by side, hence
  // the sort first.
  for (int steps = 0; value != first && steps < 65536; ++steps) {
    values.push_back(value);
    value = steppedFieldValue(field, value, 1);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// The values in order, and as a set of 16-bit values for the check a batch
// makes on every value it reads.
struct Grid {
  std::vector<std::int16_t> values;
  std::bitset<65536> reachable;
};

const std::array<Grid, kNumberFieldCount>& grids() {
  static const auto walked = [] {
    std::array<Grid, kNumberFieldCount> all;
    for (int field = 0; field < kNumberFieldCount; ++field) {
      all[field].values = walkField(field);
      for (const std::int16_t value : all[field].values) {
        // A negative value takes a place from 32768 up, by the same conversion isReachable makes.
        all[field].reachable.set(static_cast<std::uint16_t>(value));
      }
    }
    return all;
  }();
  return walked;
}

// The common step of the values, or 0 when they are not evenly spaced.
int evenStep(std::span<const std::int16_t> values) {
  if (values.size() < 2) return 0;
  const int step = values[1] - values[0];
  for (std::size_t i = 2; i < values.size(); ++i) {
    if (values[i] - values[i - 1] != step) return 0;
  }
  return step;
}

}  // namespace

std::span<const std::int16_t> reachableValues(int field) { return grids()[field].values; }

bool isReachable(int field, long long value) {
  // The range comes first: cut to 16 bits, 65537 would be looked up as 1.
  return value >= std::numeric_limits<std::int16_t>::min() &&
         value <= std::numeric_limits<std::int16_t>::max() &&
         grids()[field].reachable.test(static_cast<std::uint16_t>(value));
}

NearestValues nearestValues(int field, long long value) {
  const auto values = reachableValues(field);
  // The first value greater than the one asked for. For the cache block, 3000 gives 2048 and 4096,
  // and 100, below them all, gives 512 and 1024. The list must hold at least two values.
  const auto above = std::upper_bound(values.begin(), values.end(), value,
                                      [](long long v, std::int16_t e) { return v < e; });
  if (above == values.begin()) return {values[0], values[1]};
  if (above == values.end()) return {values[values.size() - 2], values.back()};
  return {*(above - 1), *above};
}

std::string acceptedValuesText(int field) {
  const auto values = reachableValues(field);
  const int step = evenStep(values);
  if (step != 0) {
    std::string text = std::to_string(values.front()) + " to " + std::to_string(values.back());
    if (step != 1) text += " in steps of " + std::to_string(step);
    return text;
  }
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += i + 1 == values.size() ? " or " : ", ";
    text += std::to_string(values[i]);
  }
  return text;
}

std::string_view parameterName(int field) { return kParameterNames[field]; }

std::optional<int> parameterField(std::string_view name) {
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (kParameterNames[field] == name) return field;
  }
  return std::nullopt;
}

std::optional<long long> wholeNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars takes a minus sign of its own, so without this check "+-5" would pass as a number.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long long magnitude = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude);
  // On overflow from_chars still moves past all the digits, so a number too long to hold passes
  // here, while "12a" stops at the letter and is refused.
  if (stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range) magnitude = std::numeric_limits<long long>::max();
  // The negation cannot overflow, as the magnitude is at most the largest long long.
  return negative ? -magnitude : magnitude;
}

ParameterValue readParameterValue(int field, std::string_view text) {
  // Blanks are not taken off here: " 5" is refused as no whole number.
  if (text.empty()) return {0, "a value is missing"};
  const std::optional<long long> number = wholeNumber(text);
  if (!number) return {0, shownText(text) + ": not a whole number"};
  if (!isReachable(field, *number)) {
    const NearestValues nearest = nearestValues(field, *number);
    return {0, shownText(text) + ": not a value of the form; nearest are " +
                   std::to_string(nearest.lower) + " and " + std::to_string(nearest.upper) +
                   " (the form takes " + acceptedValuesText(field) + ")"};
  }
  return {static_cast<std::int16_t>(*number), {}};
}

std::string parameterList() {
  std::string list;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (field > 0) list += ", ";
    list += parameterName(field);
  }
  return list;
}

// A text of blanks only gives an empty view. The result points into the caller's text and lasts no
// longer than it.
std::string_view withoutBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace quobex
