// Numeric pictures: every number the program shows goes through a text in
// which a run of "#" marks the digit positions.
//
// A picture's field is a run of "#", then, when the next character is ".",
// the point and the run of "#" after it (which may be empty: "##." shows the
// point and no digits). Every other character is literal text. The field is
// at most 24 positions wide, point included.
//
// A value is right-aligned in the field, with a "0" before the point when it
// is below 1 and there is room. A value that needs one to four positions more
// than the field has is written in full after a "%" ("###" with 1000 gives
// "%1000"). With five or more positions too many it is written in exponential
// form: "%", "-" for a negative value, the first significant digit, then "."
// and the other significant digits when there are any, then "E+" and the
// power of ten with at least two digits ("###" with 123456789.0 gives
// "%1.23456789E+08", "#" with -32768 gives "%-3.2768E+04"); the digits are
// those left after rounding to the picture. A negative value that rounds to
// zero keeps its sign ("##.###" with -0.0004 gives "-0.000"); a zero double of
// either sign is written without one. The program never writes
// infinity or NaN; they come out as "%INF", "%-INF" and "%NAN" in place of
// the field.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/extended_float.h"
#include "console/failure.h"

namespace quobex {

class TextScreen;

inline constexpr int kMaxPictureFieldWidth = 24;

// A picture's parts; the texts lie in the picture read.
struct PictureField {
  std::string_view leadingText;
  int beforePoint = 0;  // P: "#" before the point, at least 1
  bool point = false;
  int afterPoint = 0;  // F
  std::string_view trailingText;
};

// A picture read once, to write any number of values through. A faulty
// picture's leading text is what gets written before the fault: the whole
// picture when it has no "#".
struct PictureReading {
  PictureField field;
  bool faulty = false;
};

constexpr PictureReading readPicture(std::string_view picture);

// The text a value takes in a picture's field, without the literal text
// around it, kept without allocation: at most 29 characters ("%", the sign
// and four positions beyond a field of 24). The room past them lets the
// writer copy in fixed-size blocks.
struct FieldText {
  static constexpr std::size_t kCapacity = 64;
  std::array<char, kCapacity> characters{};
  std::size_t length = 0;

  std::string_view view() const { return {characters.data(), length}; }
  friend bool operator==(const FieldText& a, const FieldText& b) { return a.view() == b.view(); }
};

// The field for a value, rounded half up on its decimal digits to the digits
// the picture shows.
FieldText fieldText(const PictureField& field, std::int16_t value);
FieldText fieldText(const PictureField& field, double value);

struct DecimalDigits {
  bool negative = false;
  std::string digits;  // "0" for zero, else no leading or trailing "0"; empty for inf and NaN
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

// The sixteen-digit decimal form: v = |value| x 10^-E in extended precision,
// plus 922 x 2^-64, cut to sixteen digits; so the sixteenth digit is rounded
// to nearest, a remainder of an exact half (or up to about 0.5002) dropped.
DecimalDigits toDecimalDigits(double value);

PictureOutput pictureOutput(std::string_view picture, std::int16_t value);
PictureOutput pictureOutput(std::string_view picture, double value);

// The text for a value, rounded half up on its decimal digits to the digits
// the picture shows; a faulty picture is failure 5.
std::string formatWithPicture(std::string_view picture, std::int16_t value, CallSite site = {});
std::string formatWithPicture(std::string_view picture, double value, CallSite site = {});

// Nearest integer, ties to even; out of the 16-bit range is failure 6.
std::int16_t roundToInt16(const ExtendedFloat& value, CallSite site = {});

enum class NumberEnding { EndLine, Stay };

// Writes a number through a picture on the screen at the cursor, character by
// character with no check that it fits the line; EndLine then ends the line.
// For a faulty picture the characters before the fault are written, then
// failure 5 is raised.
void writeNumber(TextScreen& screen, std::string_view picture, std::int16_t value,
                 NumberEnding ending, CallSite site = {});
void writeNumber(TextScreen& screen, std::string_view picture, double value, NumberEnding ending,
                 CallSite site = {});
// The same through a picture read before.
void writeNumber(TextScreen& screen, const PictureReading& picture, std::int16_t value,
                 NumberEnding ending, CallSite site = {});
void writeNumber(TextScreen& screen, const PictureReading& picture, double value,
                 NumberEnding ending, CallSite site = {});
// A field's text written at the cursor the same way, with the literal text
// around it, then EndLine or Stay.
void writeField(TextScreen& screen, const PictureField& field, const FieldText& text,
                NumberEnding ending);

constexpr PictureReading readPicture(std::string_view picture) {
  PictureReading reading;
  std::size_t at = 0;
  while (at < picture.size() && picture[at] != '#') ++at;
  if (at == picture.size()) {
    reading.field.leadingText = picture;
    reading.faulty = true;
    return reading;
  }
  const auto run = [&picture](std::size_t& from) {
    const std::size_t start = from;
    while (from < picture.size() && picture[from] == '#') ++from;
    return static_cast<int>(from - start);
  };
  reading.field.leadingText = picture.substr(0, at);
  reading.field.beforePoint = run(at);
  if (at < picture.size() && picture[at] == '.') {
    reading.field.point = true;
    ++at;
    reading.field.afterPoint = run(at);
  }
  reading.field.trailingText = picture.substr(at);
  const int width =
      reading.field.beforePoint + (reading.field.point ? 1 + reading.field.afterPoint : 0);
  reading.faulty = width > kMaxPictureFieldWidth;
  return reading;
}

}  // namespace quobex
