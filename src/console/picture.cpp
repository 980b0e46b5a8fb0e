#include "console/picture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "console/text_screen.h"

namespace quobex {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kMaxFieldWidth = 24;
constexpr int kSignificantDigits = 16;
constexpr Wide kTenToSixteen = 10'000'000'000'000'000;
// The scaled value v lies in [1/16, 1), so it has no bits below 2^-67 and
// V = v x 2^67 is an integer below 2^67.
constexpr int kFixedPointBits = 67;
// 922 x 2^-64 in units of 2^-67: just under half a unit of the sixteenth
// decimal digit (half a unit is about 922.34 x 2^-64).
constexpr Wide kHalfDigitIncrement = Wide{922} << 3;
constexpr Wide kOne = Wide{1} << kFixedPointBits;
// The first number of the exponential form's shape, for five or more
// positions too many.
constexpr int kExponentialExcess = 5;

struct PictureReading {
  PictureField field;
  bool faulty = false;
};

int countRun(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && text[at] == '#') ++at;
  return static_cast<int>(at - start);
}

int fieldWidth(const PictureField& field) {
  return field.beforePoint + (field.point ? 1 + field.afterPoint : 0);
}

// A faulty picture's leading text is what gets written before the fault: the
// whole picture when it has no "#".
PictureReading readPicture(std::string_view picture) {
  PictureReading reading;
  std::size_t at = picture.find('#');
  if (at == std::string_view::npos) {
    reading.field.leadingText = picture;
    reading.faulty = true;
    return reading;
  }
  reading.field.leadingText = picture.substr(0, at);
  reading.field.beforePoint = countRun(picture, at);
  if (at < picture.size() && picture[at] == '.') {
    reading.field.point = true;
    ++at;
    reading.field.afterPoint = countRun(picture, at);
  }
  reading.field.trailingText = picture.substr(at);
  reading.faulty = fieldWidth(reading.field) > kMaxFieldWidth;
  return reading;
}

bool isZero(const DecimalDigits& d) { return d.digits == "0"; }

void dropTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

DecimalDigits integerDigits(std::int16_t value) {
  DecimalDigits d;
  d.negative = value < 0;
  d.digits = std::to_string(value < 0 ? -static_cast<int>(value) : static_cast<int>(value));
  d.exponent = value == 0 ? 0 : static_cast<int>(d.digits.size());
  dropTrailingZeros(d.digits);
  return d;
}

// floor(binary exponent of the leading bit x log10 2) + 1: the decimal
// exponent, or one less than it.
int estimatedDecimalExponent(const ExtendedFloat& a) {
  const int lead = a.exponent() + 63 - std::countl_zero(a.significand());
  return ((lead * 78913) >> 18) + 1;
}

ExtendedFloat scaledByPowerOfTen(const ExtendedFloat& a, int decimalExponent) {
  return decimalExponent >= 0 ? a / ExtendedFloat::powerOfTen(decimalExponent)
                              : a * ExtendedFloat::powerOfTen(-decimalExponent);
}

// v x 2^67 for v in [1/16, 1).
Wide fixedPoint(const ExtendedFloat& v) {
  const int shift = v.exponent() + kFixedPointBits;
  return shift >= 0 ? Wide{v.significand()} << shift : Wide{v.significand()} >> -shift;
}

// The extended value nearest to 0.1.
ExtendedFloat tenth() { return ExtendedFloat::fromParts(false, 0xCCCCCCCCCCCCCCCDu, -67); }

std::string sixteenDigits(Wide sum) {
  auto number = static_cast<std::uint64_t>(sum * kTenToSixteen >> kFixedPointBits);
  std::string digits(kSignificantDigits, '0');
  for (int i = kSignificantDigits - 1; i >= 0; --i) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  return digits;
}

void roundUpLastDigit(DecimalDigits& d) {
  while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
  if (d.digits.empty()) {
    d.digits.assign(1, '1');
    ++d.exponent;
  } else {
    ++d.digits.back();
  }
}

// Half up to the E + F significant digits that the picture shows.
void roundToPicture(DecimalDigits& d, int afterPoint) {
  const int shown = d.exponent + afterPoint;
  if (isZero(d) || shown < 0 || static_cast<int>(d.digits.size()) <= shown) return;
  const bool up = d.digits[static_cast<std::size_t>(shown)] >= '5';
  d.digits.resize(static_cast<std::size_t>(shown));
  if (up) {
    roundUpLastDigit(d);
  } else if (shown == 0) {
    d.digits.assign(1, '0');
    d.exponent = 0;
  }
  dropTrailingZeros(d.digits);
}

std::string digitsBeforePoint(const DecimalDigits& d, int count) {
  std::string text = d.digits.substr(0, static_cast<std::size_t>(count));
  text.resize(static_cast<std::size_t>(count), '0');
  return text;
}

std::string digitsAfterPoint(const DecimalDigits& d, int count, int before) {
  if (isZero(d)) return std::string(static_cast<std::size_t>(count), '0');
  std::string text(static_cast<std::size_t>(d.exponent < 0 ? std::min(count, -d.exponent) : 0),
                   '0');
  if (static_cast<std::size_t>(before) < d.digits.size()) text += d.digits.substr(before);
  text.resize(static_cast<std::size_t>(count), '0');
  return text;
}

// "%", the sign, the first digit, "." and the other digits when there are
// any, "E+" and the power of ten with at least two digits. Only values with
// five or more digits before the point come here, so the power is positive.
std::string exponentialText(const DecimalDigits& d) {
  std::string text = d.negative ? "%-" : "%";
  text += d.digits.front();
  if (d.digits.size() > 1) text.append(".").append(d.digits, 1);
  text += "E+";
  const std::string digits = std::to_string(d.exponent - 1);
  if (digits.size() < 2) text += '0';
  return text + digits;
}

// The field for digits already rounded to the picture.
std::string fieldText(const DecimalDigits& d, const PictureField& field) {
  const int before = d.exponent > 0 && !isZero(d) ? d.exponent : 0;
  const int need = before + (d.negative ? 1 : 0);
  if (need - field.beforePoint >= kExponentialExcess) return exponentialText(d);
  std::string text;
  const bool zeroBeforePoint = need < field.beforePoint && before == 0;
  if (need > field.beforePoint) {
    text = "%";
  } else {
    text.assign(static_cast<std::size_t>(field.beforePoint - need - (zeroBeforePoint ? 1 : 0)),
                ' ');
  }
  if (d.negative) text += '-';
  text += zeroBeforePoint ? "0" : digitsBeforePoint(d, before);
  if (field.point) text.append(".").append(digitsAfterPoint(d, field.afterPoint, before));
  return text;
}

// The field for a value whose digits are known.
std::string roundedFieldText(DecimalDigits d, const PictureField& field) {
  roundToPicture(d, field.afterPoint);
  return fieldText(d, field);
}

// The field for infinity and NaN, which the program never writes.
std::string nonFiniteFieldText(double value) {
  if (std::isnan(value)) return "%NAN";
  return value < 0 ? "%-INF" : "%INF";
}

PictureOutput assembled(const PictureReading& reading, const std::string& field) {
  return {reading.field.leadingText + field + reading.field.trailingText, false};
}

std::string textOrFailure(const PictureOutput& output, CallSite site) {
  if (output.faulty) raiseFailure(failure::kIllegalFunctionCall, site);
  return output.text;
}

void writeOutput(TextScreen& screen, const PictureOutput& output, NumberEnding ending,
                 CallSite site) {
  for (const char c : output.text) screen.putChar(static_cast<std::uint8_t>(c));
  if (output.faulty) raiseFailure(failure::kIllegalFunctionCall, site);
  if (ending == NumberEnding::EndLine) screen.newLine();
}

}  // namespace

DecimalDigits toDecimalDigits(double value) {
  DecimalDigits d;
  if (!std::isfinite(value)) {
    d.negative = value < 0;
    return d;
  }
  if (value == 0) {
    d.digits.assign(1, '0');
    return d;
  }
  d.negative = value < 0;
  const ExtendedFloat a = ExtendedFloat::fromDouble(std::fabs(value));
  int exponent = estimatedDecimalExponent(a);
  ExtendedFloat v = scaledByPowerOfTen(a, exponent);
  if (fixedPoint(v) >= kOne) v = scaledByPowerOfTen(a, ++exponent);
  if (fixedPoint(v) >= kOne - kHalfDigitIncrement) {
    v = v * tenth();
    ++exponent;
  }
  d.digits = sixteenDigits(fixedPoint(v) + kHalfDigitIncrement);
  d.exponent = exponent;
  dropTrailingZeros(d.digits);
  return d;
}

PictureOutput pictureOutput(std::string_view picture, std::int16_t value) {
  const PictureReading reading = readPicture(picture);
  if (reading.faulty) return {reading.field.leadingText, true};
  return assembled(reading, roundedFieldText(integerDigits(value), reading.field));
}

PictureOutput pictureOutput(std::string_view picture, double value) {
  const PictureReading reading = readPicture(picture);
  if (reading.faulty) return {reading.field.leadingText, true};
  if (!std::isfinite(value)) return assembled(reading, nonFiniteFieldText(value));
  return assembled(reading, roundedFieldText(toDecimalDigits(value), reading.field));
}

std::string formatWithPicture(std::string_view picture, std::int16_t value, CallSite site) {
  return textOrFailure(pictureOutput(picture, value), site);
}

std::string formatWithPicture(std::string_view picture, double value, CallSite site) {
  return textOrFailure(pictureOutput(picture, value), site);
}

std::int16_t roundToInt16(const ExtendedFloat& value, CallSite site) {
  if (!value.isFinite()) raiseFailure(failure::kOverflow, site);
  const int exponent = value.exponent();
  Wide magnitude = value.significand();
  if (exponent >= 0) {
    if (exponent > 16 || magnitude << exponent > 32768) raiseFailure(failure::kOverflow, site);
    magnitude <<= exponent;
  } else if (exponent < -64) {
    magnitude = 0;
  } else {
    const int shift = -exponent;
    const Wide rest = magnitude & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    magnitude >>= shift;
    if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
  }
  const Wide limit = value.negative() ? 32768 : 32767;
  if (magnitude > limit) raiseFailure(failure::kOverflow, site);
  const auto result = static_cast<int>(magnitude);
  return static_cast<std::int16_t>(value.negative() ? -result : result);
}

void writeNumber(TextScreen& screen, std::string_view picture, std::int16_t value,
                 NumberEnding ending, CallSite site) {
  writeOutput(screen, pictureOutput(picture, value), ending, site);
}

void writeNumber(TextScreen& screen, std::string_view picture, double value, NumberEnding ending,
                 CallSite site) {
  writeOutput(screen, pictureOutput(picture, value), ending, site);
}

}  // namespace quobex
