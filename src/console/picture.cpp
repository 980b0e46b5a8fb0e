#include "console/picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "console/text_screen.h"

namespace quobex {

namespace {

__extension__ typedef unsigned __int128 Wide;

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

// "00", "01", ... "99": two digits at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void writeTwoDigits(std::uint32_t number, char* out) {
  std::memcpy(out, &kDigitPairs[2 * number], 2);
}

// The four decimal digits of a number below 10^4, with leading zeros.
void writeFourDigits(std::uint32_t number, char* out) {
  writeTwoDigits(number / 100, out);
  writeTwoDigits(number % 100, out + 2);
}

// The eight decimal digits of a number below 10^8, with leading zeros: split
// in halves and quarters rather than peeled two by two, so that the
// divisions do not wait for one another.
void writeEightDigits(std::uint32_t number, char* out) {
  writeFourDigits(number / 10000, out);
  writeFourDigits(number % 10000, out + 4);
}

// A value's significant decimal digits: value = 0.d1d2...dn x 10^exponent,
// no leading or trailing "0", or "0" alone for zero. Room for sixteen more
// lets the digits from any place on be copied as one block of sixteen.
struct Digits {
  std::array<char, 2 * kSignificantDigits> text{};
  int count = 0;
  int exponent = 0;
  bool negative = false;

  bool isZero() const { return count == 1 && text[0] == '0'; }
  void setZero() {
    text[0] = '0';
    count = 1;
    exponent = 0;
  }
  void dropTrailingZeros() {
    while (count > 1 && text[static_cast<std::size_t>(count - 1)] == '0') --count;
  }
  char at(int i) const { return text[static_cast<std::size_t>(i)]; }
};

// Appending to a field's text, in fixed-size blocks where the room past the
// end allows: the texts are a few characters long, too short for a call to
// the C library's copy to pay.
void append(FieldText& text, char c) { text.characters[text.length++] = c; }

void append(FieldText& text, std::string_view shortText) {
  for (const char c : shortText) append(text, c);
}

// `count` digits from `first` on.
void appendDigits(FieldText& text, const Digits& d, int first, int count) {
  std::memcpy(text.characters.data() + text.length, d.text.data() + first, kSignificantDigits);
  text.length += static_cast<std::size_t>(count);
}

// Up to 32 of one character.
void appendRepeated(FieldText& text, int count, char c) {
  std::memset(text.characters.data() + text.length, c, 32);
  text.length += static_cast<std::size_t>(count);
}

void integerDigits(Digits& d, std::int16_t value) {
  d.negative = value < 0;
  int magnitude = value < 0 ? -static_cast<int>(value) : static_cast<int>(value);
  if (magnitude == 0) {
    d.setZero();
    return;
  }
  d.count = magnitude >= 10000  ? 5
            : magnitude >= 1000 ? 4
            : magnitude >= 100  ? 3
            : magnitude >= 10   ? 2
                                : 1;
  for (int i = d.count - 1; i >= 0; --i) {
    d.text[static_cast<std::size_t>(i)] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  d.exponent = d.count;
  d.dropTrailingZeros();
}

// floor(binary exponent of the leading bit x log10 2) + 1: the decimal
// exponent, or one less than it.
int estimatedDecimalExponent(const ExtendedFloat& a) {
  const int lead = a.exponent() + 63 - std::countl_zero(a.significand());
  return ((lead * 78913) >> 18) + 1;
}

// 10^0 to 10^22 are exact doubles, so these are the extended powers too.
constexpr auto kExactPowersOfTen = [] {
  std::array<ExtendedFloat, 23> powers{};
  double power = 1;
  for (ExtendedFloat& p : powers) {
    p = ExtendedFloat::fromDouble(power);
    power *= 10;
  }
  return powers;
}();

ExtendedFloat powerOfTen(int k) {
  return k < static_cast<int>(kExactPowersOfTen.size())
             ? kExactPowersOfTen[static_cast<std::size_t>(k)]
             : ExtendedFloat::powerOfTen(k);
}

// a / 10^E or a x 10^-E; a / 1 is a.
ExtendedFloat scaledByPowerOfTen(const ExtendedFloat& a, int decimalExponent) {
  if (decimalExponent == 0) return a;
  return decimalExponent > 0 ? a / powerOfTen(decimalExponent) : a * powerOfTen(-decimalExponent);
}

// v x 2^67 for v in [1/16, 1).
Wide fixedPoint(const ExtendedFloat& v) {
  const int shift = v.exponent() + kFixedPointBits;
  return shift >= 0 ? Wide{v.significand()} << shift : Wide{v.significand()} >> -shift;
}

// The extended value nearest to 0.1.
ExtendedFloat tenth() { return ExtendedFloat::fromParts(false, 0xCCCCCCCCCCCCCCCDu, -67); }

// More places after the point than the smallest double needs.
constexpr int kEveryPlace = 1 << 20;

// The digits of a finite double; of a non-zero one the first `wanted` of the
// sixteen, up to the first place past `afterPoint` places after the point
// (at least one): all that rounding to a picture looks at, the digits it
// keeps and the one after them.
void decimalDigits(Digits& d, double value, int afterPoint = kEveryPlace) {
  if (value == 0) {
    d.setZero();
    return;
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
  const Wide sum = fixedPoint(v) + kHalfDigitIncrement;
  const auto number = static_cast<std::uint64_t>(sum * kTenToSixteen >> kFixedPointBits);
  const int wanted = std::clamp(exponent + afterPoint + 1, 1, kSignificantDigits);
  writeEightDigits(static_cast<std::uint32_t>(number / 100'000'000), d.text.data());
  if (wanted > 8) {
    writeEightDigits(static_cast<std::uint32_t>(number % 100'000'000), d.text.data() + 8);
  }
  d.count = wanted;
  d.exponent = exponent;
  d.dropTrailingZeros();
}

void roundUpLastDigit(Digits& d) {
  while (d.count > 0 && d.at(d.count - 1) == '9') --d.count;
  if (d.count == 0) {
    d.text[0] = '1';
    d.count = 1;
    ++d.exponent;
  } else {
    ++d.text[static_cast<std::size_t>(d.count - 1)];
  }
}

// Half up to the E + F significant digits that the picture shows.
void roundToPicture(Digits& d, int afterPoint) {
  const int shown = d.exponent + afterPoint;
  if (d.isZero() || shown < 0 || d.count <= shown) return;
  const bool up = d.at(shown) >= '5';
  d.count = shown;
  if (up) {
    roundUpLastDigit(d);
  } else if (shown == 0) {
    d.setZero();
  }
  d.dropTrailingZeros();
}

// The first `count` digits, "0" past the last.
void appendDigitsBeforePoint(FieldText& text, const Digits& d, int count) {
  const int kept = std::min(count, d.count);
  appendDigits(text, d, 0, kept);
  appendRepeated(text, count - kept, '0');
}

void appendDigitsAfterPoint(FieldText& text, const Digits& d, int count, int before) {
  if (d.isZero()) {
    appendRepeated(text, count, '0');
    return;
  }
  const int zeros = d.exponent < 0 ? std::min(count, -d.exponent) : 0;
  appendRepeated(text, zeros, '0');
  const int digits = std::clamp(d.count - before, 0, count - zeros);
  if (digits > 0) appendDigits(text, d, before, digits);
  appendRepeated(text, count - zeros - digits, '0');
}

// "%", the sign, the first digit, "." and the other digits when there are
// any, "E+" and the power of ten with at least two digits. Only values with
// five or more digits before the point come here, so the power is positive.
void appendExponentialText(FieldText& text, const Digits& d) {
  append(text, d.negative ? "%-" : "%");
  append(text, d.text[0]);
  if (d.count > 1) {
    append(text, '.');
    appendDigits(text, d, 1, d.count - 1);
  }
  append(text, "E+");
  const int power = d.exponent - 1;
  if (power >= 100) append(text, static_cast<char>('0' + power / 100));
  append(text, {&kDigitPairs[static_cast<std::size_t>(2 * (power % 100))], 2});
}

// The field for digits already rounded to the picture.
void appendFieldText(FieldText& text, const Digits& d, const PictureField& field) {
  const int before = d.exponent > 0 && !d.isZero() ? d.exponent : 0;
  const int need = before + (d.negative ? 1 : 0);
  if (need - field.beforePoint >= kExponentialExcess) {
    appendExponentialText(text, d);
    return;
  }
  const bool zeroBeforePoint = need < field.beforePoint && before == 0;
  if (need > field.beforePoint) {
    append(text, '%');
  } else {
    appendRepeated(text, field.beforePoint - need - (zeroBeforePoint ? 1 : 0), ' ');
  }
  if (d.negative) append(text, '-');
  if (zeroBeforePoint) {
    append(text, '0');
  } else {
    appendDigitsBeforePoint(text, d, before);
  }
  if (field.point) {
    append(text, '.');
    appendDigitsAfterPoint(text, d, field.afterPoint, before);
  }
}

void appendRoundedFieldText(FieldText& text, Digits& d, const PictureField& field) {
  roundToPicture(d, field.afterPoint);
  appendFieldText(text, d, field);
}

// The picture's text with the field for the value, or for a faulty picture
// the text before the fault.
template <typename Number>
std::string textOf(const PictureReading& reading, Number value) {
  if (reading.faulty) return std::string(reading.field.leadingText);
  const FieldText field = fieldText(reading.field, value);
  const std::string_view leading = reading.field.leadingText;
  const std::string_view trailing = reading.field.trailingText;
  if (leading.empty() && trailing.empty()) return std::string(field.view());
  // Short literal texts are put together in place and copied out once.
  constexpr std::size_t kShortText = 32;
  if (leading.size() + trailing.size() <= kShortText) {
    std::array<char, kShortText + FieldText::kCapacity> whole{};
    std::size_t length = 0;
    for (const std::string_view part : {leading, field.view(), trailing}) {
      for (const char c : part) whole[length++] = c;
    }
    return std::string(whole.data(), length);
  }
  std::string text;
  text.reserve(leading.size() + field.length + trailing.size());
  text.append(leading).append(field.view()).append(trailing);
  return text;
}

template <typename Number>
std::string textOrFailure(std::string_view picture, Number value, CallSite site) {
  const PictureReading reading = readPicture(picture);
  if (reading.faulty) raiseFailure(failure::kIllegalFunctionCall, site);
  return textOf(reading, value);
}

template <typename Number>
void writeThrough(TextScreen& screen, const PictureReading& picture, Number value,
                  NumberEnding ending, CallSite site) {
  if (picture.faulty) {
    screen.putCharacters(picture.field.leadingText);
    raiseFailure(failure::kIllegalFunctionCall, site);
  }
  writeField(screen, picture.field, fieldText(picture.field, value), ending);
}

}  // namespace

FieldText fieldText(const PictureField& field, std::int16_t value) {
  FieldText text;
  Digits digits;
  integerDigits(digits, value);
  appendRoundedFieldText(text, digits, field);
  return text;
}

FieldText fieldText(const PictureField& field, double value) {
  FieldText text;
  if (!std::isfinite(value)) {
    // Infinity and NaN, which the program never writes.
    append(text, std::isnan(value) ? "%NAN" : value < 0 ? "%-INF" : "%INF");
    return text;
  }
  Digits digits;
  decimalDigits(digits, value, field.afterPoint);
  appendRoundedFieldText(text, digits, field);
  return text;
}

DecimalDigits toDecimalDigits(double value) {
  DecimalDigits d;
  if (!std::isfinite(value)) {
    d.negative = value < 0;
    return d;
  }
  Digits digits;
  decimalDigits(digits, value);
  d.negative = digits.negative;
  d.digits.assign(digits.text.data(), static_cast<std::size_t>(digits.count));
  d.exponent = digits.exponent;
  return d;
}

PictureOutput pictureOutput(std::string_view picture, std::int16_t value) {
  const PictureReading reading = readPicture(picture);
  return {textOf(reading, value), reading.faulty};
}

PictureOutput pictureOutput(std::string_view picture, double value) {
  const PictureReading reading = readPicture(picture);
  return {textOf(reading, value), reading.faulty};
}

std::string formatWithPicture(std::string_view picture, std::int16_t value, CallSite site) {
  return textOrFailure(picture, value, site);
}

std::string formatWithPicture(std::string_view picture, double value, CallSite site) {
  return textOrFailure(picture, value, site);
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

void writeField(TextScreen& screen, const PictureField& field, const FieldText& text,
                NumberEnding ending) {
  // Short literal texts go with the field in one piece.
  constexpr std::size_t kShortText = 32;
  if (field.leadingText.size() + field.trailingText.size() <= kShortText) {
    std::array<char, kShortText + FieldText::kCapacity> whole;
    std::size_t length = 0;
    for (const std::string_view part : {field.leadingText, text.view(), field.trailingText}) {
      for (const char c : part) whole[length++] = c;
    }
    screen.putCharacters({whole.data(), length});
  } else {
    screen.putCharacters(field.leadingText);
    screen.putCharacters(text.view());
    screen.putCharacters(field.trailingText);
  }
  if (ending == NumberEnding::EndLine) screen.newLine();
}

void writeNumber(TextScreen& screen, std::string_view picture, std::int16_t value,
                 NumberEnding ending, CallSite site) {
  writeThrough(screen, readPicture(picture), value, ending, site);
}

void writeNumber(TextScreen& screen, std::string_view picture, double value, NumberEnding ending,
                 CallSite site) {
  writeThrough(screen, readPicture(picture), value, ending, site);
}

void writeNumber(TextScreen& screen, const PictureReading& picture, std::int16_t value,
                 NumberEnding ending, CallSite site) {
  writeThrough(screen, picture, value, ending, site);
}

void writeNumber(TextScreen& screen, const PictureReading& picture, double value,
                 NumberEnding ending, CallSite site) {
  writeThrough(screen, picture, value, ending, site);
}

}  // namespace quobex
