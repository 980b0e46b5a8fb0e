// The values each number field of the form can reach, found by stepping the
// field with the form's own arrow-key rule, and the checks the command line
// and batches make against them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calc/ram_formula.h"

namespace quobex {

// Number field 0 to 6's reachable values, in increasing order.
std::span<const std::int16_t> reachableValues(int field);

bool isReachable(int field, long long value);

// The two reachable values nearest to `value`, the lower first: the
// neighbours below and above it, or the two at the end it lies beyond.
struct NearestValues {
  std::int16_t lower;
  std::int16_t upper;
};
NearestValues nearestValues(int field, long long value);

// What the field accepts, in words: "1 to 999", "40 to 1200 in steps of 5",
// "512, 1024, 2048 or 4096".
std::string acceptedValuesText(int field);

// The name of a parameter on the command line and in a batch's header:
// "users", "workstations", "cards", "drive", "nos", "cache", "entries".
std::string_view parameterName(int field);
// Every parameter name, in the form's order: "users, workstations, ...".
std::string parameterList();
// The field a parameter name stands for, or nothing.
std::optional<int> parameterField(std::string_view name);

// The text without the blanks and tabs around it.
std::string_view withoutBlanks(std::string_view text);

// A whole number in decimal, with an optional sign; nothing when the text is
// anything else. Values beyond the 64-bit range are held at its ends, which
// are off every grid.
std::optional<long long> wholeNumber(std::string_view text);

// Reads a parameter's value. The error, when there is one, is one line
// without the option or column that names the value: "400: not a value of the
// form; nearest are 384 and 416 (the form takes 256 to 2048 in steps of 32)".
struct ParameterValue {
  std::int16_t value = 0;
  std::string error;  // empty: the value is good
};
ParameterValue readParameterValue(int field, std::string_view text);

}  // namespace quobex
