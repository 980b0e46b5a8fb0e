/*
 * Numbers are laid out as text by a picture, in which a run of # signs marks the positions of a
 * field and other characters are copied. Tables of cases go through formatWithPicture, and further
 * tests take its steps singly: reading the picture, finding a double's decimal digits, filling the
 * field. The last group sends the text to a screen held in memory and checks the characters and
 * the cursor. A value too wide for its field is still written, behind a %, while a faulty picture
 * gives only its leading text and then ends in a ProgramEnd. Rounding to a 16-bit integer, which
 * follows a different rule for halves, is tested here as well.
 */
#include "console/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/text_screen.h"
#include "support/screen_text.h"

namespace quobex {
namespace {

// Strings rather than the literals of IntegerCase, because some rows build their picture, such as
// 24 # signs in a row.
struct DoubleCase {
  std::string picture;
  double value;
  std::string text;
};

struct IntegerCase {
  const char* picture;
  std::int16_t value;
  const char* text;
};

// Takes a plain function pointer, so a lambda passed here cannot capture anything. If nothing is
// thrown, the test is marked failed but goes on with a default ProgramEnd.
ProgramEnd endOf(void (*call)()) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "no failure raised";
  return {};
}

TEST(Picture, IntegersOfTheForm) {
  const IntegerCase cases[] = {
      {"[ ### ]", 8, "[   8 ]"},
      {"[ ### ]", 999, "[ 999 ]"},
      {"[ # ]", 1, "[ 1 ]"},
      {"[ #### ]", 80, "[   80 ]"},
      {"[ #### ]", 384, "[  384 ]"},
      {"[ #### ]", 4096, "[ 4096 ]"},
      {"[ ##### ]", 4992, "[  4992 ]"},
      {"[ ##### ]", 25344, "[ 25344 ]"},
      {"###", 1, "  1"},
      {"###", 250, "250"},
      {"#", 6, "6"},
      {"####", 40, "  40"},
      {"####", 1200, "1200"},
      {"#####", 512, "  512"},
      {"###", 0, "  0"},
      {"##.###", 1, " 1.000"},
      {"##.###", 0, " 0.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
  }
}

TEST(Picture, NegativeAndTooWideIntegers) {
  // The minus sign takes a position like a digit, so -99 fits ### but -999 needs four. 32767 in #
  // is four positions short and is still written in full; -32768 is five short and turns
  // exponential.
  const IntegerCase cases[] = {
      {"###", -5, " -5"},
      {"###", -99, "-99"},
      {"###", -999, "%-999"},
      {"###", 1000, "%1000"},
      {"#", 32767, "%32767"},
      // Five positions or more too many: the exponential form.
      {"#", -32768, "%-3.2768E+04"},
      {"#", -10000, "%-1E+04"},
      {"#####", -32768, "%-32768"},
      {"[ ##.# ]", -32768, "[ %-32768.0 ]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
  }
}

TEST(Picture, RequirementsAndRoundingOfDoubles) {
  // Halves are judged on the decimal digits, at most sixteen, not on the binary value: 0.7635 has
  // the digits 7635, so the final 5 rounds it up to 0.764. Rounding comes before the width is
  // judged: 99.9995 becomes 100.000, one position too wide for ##, and 1234567.0009 becomes
  // 1234567.001 before it is written with an exponent. When the sign needs the only position
  // before the point, the zero there gives way, so -0.5 in #.### is -.500.
  const DoubleCase cases[] = {
      // The program's results.
      {"##.###", 0.7435880021119118, " 0.744"},
      {"#####", 743.5880021119118, "  744"},
      {"##.###", 0.7635880021119118, " 0.764"},
      {"#####", 763.5880021119118, "  764"},
      {"##.###", 8.822868048252761, " 8.823"},
      {"#####", 8822.868048252762, " 8823"},
      {"##.###", 0.336356000430882, " 0.336"},
      {"#####", 336.356000430882, "  336"},
      {"##.###", 1.0, " 1.000"},
      {"##.###", 0.0, " 0.000"},
      {"##.###", -0.0, " 0.000"},
      {"#####", 0.0, "    0"},
      // Exact halves go up, not to even.
      {"##.###", 0.0625, " 0.063"},
      {"#####", 762.5, "  763"},
      {"#####", 2.5, "    3"},
      // Just below a half-way point that the sixteen digits make exact.
      {"##.###", 8.8225, " 8.823"},
      {"##.###", 0.7635, " 0.764"},
      // Just below a half-way point by more than the sixteenth digit shows.
      {"##.###", 0.76349999999999, " 0.763"},
      // Too small to show a digit.
      {"##.###", 0.0005, " 0.001"},
      {"##.###", 0.0004, " 0.000"},
      {"##.###", 0.00004, " 0.000"},
      {"##.###", 1e-300, " 0.000"},
      {"#####", 0.4, "    0"},
      {"#####", 0.5, "    1"},
      // Carries.
      {"##.###", 9.9996, "10.000"},
      {"##.###", 0.9996, " 1.000"},
      {"##.###", 0.0996, " 0.100"},
      {"#####", 99999.5, "%100000"},
      // One to four positions too many.
      {"##.###", 99.9995, "%100.000"},
      {"##.###", 100000, "%100000.000"},
      {"##.###", 12.3456, "12.346"},
      // Negative values.
      {"##.###", -0.5, "-0.500"},
      {"###.#", -0.5, " -0.5"},
      {"#.###", -0.5, "-.500"},
      {"##.###", -8.8225, "-8.823"},
      {"##.###", -12.5, "%-12.500"},
      {"##.###", -0.0004, "-0.000"},
      // Five or more positions too many.
      {"##.###", 1234567.0, "%1.234567E+06"},
      {"###", 123456789.0, "%1.23456789E+08"},
      {"##.###", 1234567.0009, "%1.234567001E+06"},
      {"#", 1e300, "%1E+300"},
      {"#", -1.5e22, "%-1.5E+22"},
      // Non-finite values, which the program never writes.
      {"[ ##.### ]", std::numeric_limits<double>::infinity(), "[ %INF ]"},
      {"##.###", -std::numeric_limits<double>::infinity(), "%-INF"},
      {"##.###", std::nan(""), "%NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
  }
}

TEST(Picture, LiteralTextAndFieldShapes) {
  // Only the first field counts, so the second # of a#b# is copied as it stands. A point with no #
  // before it is literal too: .## is a point followed by a two-position field, hence the space in
  // ". 5".
  const DoubleCase cases[] = {
      {"Total: ##.### Mb", 3.14159, "Total:  3.142 Mb"},
      {"##.###]", 1.5, " 1.500]"},
      // The point ends the field; what follows the run after it is literal.
      {"#.#.#", 2.25, "2.3.#"},
      {"##.", 7.0, " 7."},
      {"##.", 0.4, " 0."},
      {".##", 5.0, ". 5"},
      {"a#b#", 9.0, "a9b#"},
      {std::string(24, '#'), 1.5, std::string(23, ' ') + "2"},
      {"#." + std::string(22, '#'), 1.5, "1.5" + std::string(21, '0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
  }
}

// Digits far down the sixteen: the rounding digit and the digits shown lie
// past the first eight, or zeros there hide a digit further on.
TEST(Picture, DigitsPastTheFirstEight) {
  // In the fifth row fourteen decimals are shown of 1234567890123456, so the 5 in fifteenth place
  // rounds the 4 before it up to 5. The nearest double to 9.999999999999999 lies closer to
  // 9.999999999999998, which is what fifteen decimals show.
  const DoubleCase cases[] = {
      {"#.##########", 1.0000000001, "1.0000000001"},
      {"#.###", 1.0000000001, "1.000"},
      {"#.########", 1.000000005, "1.00000001"},
      {"#.#########", 1.2345678915, "1.234567892"},
      {"#.##############", 0.1234567890123456, "0.12345678901235"},
      {"#.###############", 9.999999999999999, "9.999999999999998"},
      {"##.##############", 9.999999999999999, "10.00000000000000"},
      {"#", 1234567890123456.0, "%1.234567890123456E+15"},
      {"#", 1000000000000001.0, "%1.000000000000001E+15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatWithPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
  }
}

// A picture read once writes every value as the picture's text does.
TEST(Picture, ReadOnceGivesTheSameTexts) {
  // Being constexpr, this makes the compiler do the reading, so readPicture must stay usable in
  // constant expressions.
  static constexpr PictureReading kForm = readPicture("[ ##### ]");
  static_assert(kForm.field.leadingText == "[ " && kForm.field.beforePoint == 5 &&
                !kForm.field.point && kForm.field.trailingText == " ]" && !kForm.faulty);
  const PictureReading megabytes = readPicture("##.###");
  for (const double value : {0.7435880021119118, 8.8225, -0.0004, 99.9995, 1234567.0}) {
    EXPECT_EQ(fieldText(megabytes.field, value).view(), formatWithPicture("##.###", value));
  }
  for (const std::int16_t value : {8, 999, -32768, 25344, 0}) {
    const FieldText field = fieldText(kForm.field, value);
    // fieldText gives the field alone, without the literal text around it, so the brackets are
    // added here.
    EXPECT_EQ("[ " + std::string(field.view()) + " ]", formatWithPicture("[ ##### ]", value));
  }
  EXPECT_TRUE(readPicture(std::string(25, '#')).faulty);
  EXPECT_EQ(readPicture("none").field.leadingText, "none");
}

TEST(Picture, FaultyPicturesWriteTheTextBeforeTheFault) {
  struct Case {
    std::string picture;
    std::string written;
  };
  // A field may have at most 24 positions, the point included: 24 # signs are accepted, but a
  // point after them makes 25. Nothing of an overlong field is written, only the text before it.
  const Case cases[] = {
      {"", ""},
      {"no digits", "no digits"},
      {"[ " + std::string(25, '#') + " ]", "[ "},
      {"<" + std::string(12, '#') + "." + std::string(12, '#') + ">", "<"},
      {std::string(24, '#') + ".", ""},
  };
  for (const auto& c : cases) {
    const PictureOutput output = pictureOutput(c.picture, 1.0);
    EXPECT_TRUE(output.faulty) << c.picture;
    EXPECT_EQ(output.text, c.written) << c.picture;
    EXPECT_EQ(pictureOutput(c.picture, std::int16_t{1}).text, c.written) << c.picture;
  }
  // The widest field allowed: 11 + 1 + 12 = 24.
  EXPECT_FALSE(pictureOutput(std::string(11, '#') + "." + std::string(12, '#'), 1.0).faulty);

  const ProgramEnd end = endOf([] { formatWithPicture("none", 1.0); });
  EXPECT_EQ(end.cause, EndCause::Failure);
  EXPECT_EQ(end.number, failure::kIllegalFunctionCall);
  EXPECT_EQ(endOf([] { formatWithPicture("", std::int16_t{1}); }).number,
            failure::kIllegalFunctionCall);
}

TEST(DecimalDigits, SixteenDigitForm) {
  struct Case {
    double value;
    // The digits stand after an imagined decimal point and the exponent scales them by ten:
    // 743.588 is 0.743588 times 10 to the 3rd, and 0.0005 is 0.5 times 10 to the -3rd. Trailing
    // zeros are dropped, and zero has no sign, even for -0.0.
    DecimalDigits digits;
  };
  const double largest = std::numeric_limits<double>::max();
  const double smallest = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {0.0, {false, "0", 0}},
      {-0.0, {false, "0", 0}},
      {743.588, {false, "743588", 3}},
      {0.0005, {false, "5", -3}},
      {80.0, {false, "8", 2}},
      {-0.5, {true, "5", 0}},
      {1.0, {false, "1", 1}},
      {0.1, {false, "1", 0}},
      {8.8225, {false, "88225", 1}},
      {0.7635, {false, "7635", 0}},
      {0.1 + 0.2, {false, "3", 0}},
      {2.0 / 3.0, {false, "6666666666666666", 0}},
      // Exactly half a unit beyond the sixteenth digit is dropped.
      {1234567890123457.5, {false, "1234567890123457", 16}},
      {1e23, {false, "9999999999999999", 23}},
      // Within a hair of a power of ten: scaled once more by a tenth.
      {1e-7, {false, "1", -6}},
      {1e24, {false, "1", 25}},
      {largest, {false, "1797693134862316", 309}},
      {-smallest, {true, "4940656458412465", -323}},
  };
  for (const auto& c : cases) {
    const DecimalDigits digits = toDecimalDigits(c.value);
    EXPECT_EQ(digits, c.digits) << c.value << " gave " << digits.digits << " E " << digits.exponent;
  }
}

TEST(RoundToInt16, NearestWithTiesToEven) {
  struct Case {
    ExtendedFloat value;
    std::int16_t result;
  };
  // Unlike in pictures, a half goes to the even neighbour: 2.5 gives 2 here but 3 in a picture.
  // The range is judged after rounding, so -32768.5 is accepted, as its even neighbour is -32768.
  const Case cases[] = {
      {ExtendedFloat::fromInt(2048), 2048},
      {ExtendedFloat::fromInt(256), 256},
      {ExtendedFloat::fromInt(4096) * ExtendedFloat::fromFloat(0.5f), 2048},
      {ExtendedFloat::fromDouble(2.5), 2},
      {ExtendedFloat::fromDouble(3.5), 4},
      {ExtendedFloat::fromDouble(-2.5), -2},
      {ExtendedFloat::fromDouble(0.5), 0},
      {ExtendedFloat::fromDouble(0.50000000001), 1},
      {ExtendedFloat::fromDouble(-1.4999), -1},
      {ExtendedFloat::fromDouble(1e-300), 0},
      {ExtendedFloat::fromDouble(32767.4999), 32767},
      {ExtendedFloat::fromDouble(-32768.5), -32768},
      {ExtendedFloat::fromInt(-32768), -32768},
      {ExtendedFloat(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToInt16(c.value), c.result) << c.value.toDouble();
}

TEST(RoundToInt16, OutOfRangeIsOverflow) {
  // 32767.5 is refused because its even neighbour is 32768, one past the largest value. Infinity
  // and a NaN count as overflow too.
  const ExtendedFloat cases[] = {
      ExtendedFloat::fromDouble(32767.5), ExtendedFloat::fromDouble(-32768.5000001),
      ExtendedFloat::fromInt(40000),      ExtendedFloat::fromInt(-32769),
      ExtendedFloat::fromDouble(1e300),   ExtendedFloat::infinity(true),
      ExtendedFloat::notANumber(),
  };
  for (const auto& value : cases) {
    try {
      roundToInt16(value);
      ADD_FAILURE() << value.toDouble();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.number, failure::kOverflow);
    }
  }
}

class WriteNumberTest : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};

  // The string counts from 0 and the screen's columns from 1, so column 50 is index 49.
  std::string row(int number) { return testing::rowText(screen.image(), number); }
};

TEST_F(WriteNumberTest, StayLeavesTheCursorAfterTheTrailingText) {
  screen.placeCursor(3, 50);
  writeNumber(screen, "[ #### ]", std::int16_t{80}, NumberEnding::Stay);
  screen.writeText(" Mb");
  EXPECT_EQ(row(3).substr(49, 11), "[   80 ] Mb");
  screen.placeCursor(5, 1);
  writeNumber(screen, "##.###", 0.7635880021119118, NumberEnding::Stay);
  EXPECT_EQ(row(5).substr(0, 6), " 0.764");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{5, 7}));
}

TEST_F(WriteNumberTest, EndLineMovesToTheNextRow) {
  screen.placeCursor(12, 52);
  writeNumber(screen, "###", std::int16_t{8}, NumberEnding::EndLine);
  EXPECT_EQ(row(12).substr(51, 3), "  8");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{13, 1}));
  writeNumber(screen, "#####", 763.5880021119118, NumberEnding::EndLine);
  EXPECT_EQ(row(13).substr(0, 5), "  764");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{14, 1}));
}

TEST_F(WriteNumberTest, NoFitCheckBeforeTheText) {
  screen.placeCursor(1, 78);
  writeNumber(screen, "#####", std::int16_t{12345}, NumberEnding::Stay);
  // Only columns 78 to 80 are left on the row, so the number is split after three digits instead
  // of moving whole to the next row.
  EXPECT_EQ(row(1).substr(77), "123");
  EXPECT_EQ(row(2).substr(0, 2), "45");
}

TEST_F(WriteNumberTest, FaultyPictureWritesItsLeadingTextThenFails) {
  screen.placeCursor(4, 1);
  try {
    writeNumber(screen, "[ " + std::string(30, '#') + " ]", 1.0, NumberEnding::EndLine);
    ADD_FAILURE() << "no failure raised";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.number, failure::kIllegalFunctionCall);
  }
  // The two characters before the overlong field are written and column 3 stays blank. The failure
  // comes before the line ending, so the cursor is still on row 4 despite EndLine.
  EXPECT_EQ(row(4).substr(0, 3), "[  ");
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{4, 3}));
}

}  // namespace
}  // namespace quobex
