// Numeric pictures: every number the program shows goes through a text in
// which a run of "#" marks the digit positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/extended_float.h"
#include "console/failure.h"

namespace quobex {

class TextScreen;

struct PictureField {
  std::string leadingText;
  int beforePoint = 0;  // P: "#" before the point, at least 1
  bool point = false;
  int afterPoint = 0;  // F
  std::string trailingText;
};

struct DecimalDigits {
  bool negative = false;
  std::string digits;  // "0" for zero, else no leading or trailing "0"
  int exponent = 0;    // value = 0.d1d2...dn x 10^exponent
  friend bool operator==(const DecimalDigits&, const DecimalDigits&) = default;
};

// What writing a number through a picture puts out: the text, and whether the
// picture is faulty. A faulty picture's text holds only the literal characters
// before the fault; the writer writes them and then raises the failure.
struct PictureOutput {
  std::string text;
  bool faulty = false;
};

DecimalDigits toDecimalDigits(double value);

PictureOutput pictureOutput(std::string_view picture, std::int16_t value);
PictureOutput pictureOutput(std::string_view picture, double value);

// The text for a value; a faulty picture is failure 5.
std::string formatWithPicture(std::string_view picture, std::int16_t value, CallSite site = {});
std::string formatWithPicture(std::string_view picture, double value, CallSite site = {});

// Nearest integer, ties to even; out of the 16-bit range is failure 6.
std::int16_t roundToInt16(const ExtendedFloat& value, CallSite site = {});

enum class NumberEnding { EndLine, Stay };

// Writes a number through a picture on the screen at the cursor.
void writeNumber(TextScreen& screen, std::string_view picture, std::int16_t value,
                 NumberEnding ending, CallSite site = {});
void writeNumber(TextScreen& screen, std::string_view picture, double value, NumberEnding ending,
                 CallSite site = {});

}  // namespace quobex
