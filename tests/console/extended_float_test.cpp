/*
 * Checks ExtendedFloat, a floating-point number in software with a 64-bit significand, in two
 * stages. Tests with worked values look at loads, rounding, the ends of the range, infinities,
 * powers of ten and the wide division under the quotients. On x86-64, random operands are then
 * computed both ways and compared with the processor's long double, with hardware() and same() as
 * the bridge between the two. The decimal digits are held against the same hardware and against
 * the C library's decimal text. The random seeds are fixed, so a failing case comes back on the
 * next run.
 */
#include "console/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/picture.h"

namespace quobex {
namespace {

using X = ExtendedFloat;

// 2^63, the lowest significand with its top bit set. With exponent e it stands for 2^(63 + e), so
// 1 is kTop with exponent -63.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// The value is significand x 2^exponent. The parts are compared, not the value, so a result left
// unnormalised fails: 1 must be kTop and -63, not 1 and 0.
void expectParts(const X& x, bool negative, std::uint64_t significand, int exponent) {
  EXPECT_TRUE(x.isFinite());
  EXPECT_EQ(x.negative(), negative);
  EXPECT_EQ(x.significand(), significand) << std::hex << x.significand();
  EXPECT_EQ(x.exponent(), exponent);
}

X parts(std::uint64_t significand, int exponent) {
  return X::fromParts(false, significand, exponent);
}

TEST(ExtendedFloat, LoadsAreExact) {
  expectParts(X::fromInt(1), false, kTop, -63);
  expectParts(X::fromInt(-32768), true, kTop, -48);
  // -2^31 has no positive counterpart in int, so its magnitude cannot be had by negating the int.
  // The exponent is 31 - 63 = -32.
  expectParts(X::fromInt(std::numeric_limits<int>::min()), true, kTop, -32);
  // The 24-bit significand of the single, 0x83126F, moved 40 bits up to the top; the exponent
  // drops by the same 40, from -30 to -70.
  expectParts(X::fromFloat(0.008f), false, std::uint64_t{0x83126F} << 40, -70);
  expectParts(X::fromFloat(std::numeric_limits<float>::denorm_min()), false, kTop, -212);
  expectParts(X::fromDouble(std::numeric_limits<double>::denorm_min()), false, kTop, -1137);
  for (const double d : {0.1, -743.5880021119118, 1e308, 4.9e-324, 2.2250738585072014e-308}) {
    EXPECT_EQ(X::fromDouble(d).toDouble(), d);
  }
  EXPECT_EQ(X::fromFloat(11.3f).toDouble(), static_cast<double>(11.3f));
  EXPECT_TRUE(X().isZero());
  EXPECT_TRUE(std::signbit(X::fromDouble(-0.0).toDouble()));
}

// Every kind of single and double value, the subnormal ones and the ends of
// each kind weighted in: the load keeps the value, its sign and its kind.
TEST(ExtendedFloat, LoadsKeepEveryKindOfValue) {
  std::mt19937_64 random(1000);
  // NaN equals nothing, so its kind is asked for; 0.0 == -0.0 holds, so the sign is compared
  // apart.
  const auto check = [](double expected, const X& loaded) {
    if (std::isnan(expected)) return loaded.kind() == X::Kind::NaN;
    const double back = loaded.toDouble();
    return back == expected && std::signbit(back) == std::signbit(expected);
  };
  int mismatches = 0;
  for (int i = 0; i < 1'000'000 && mismatches < 5; ++i) {
    auto singleBits = static_cast<std::uint32_t>(random());
    std::uint64_t doubleBits = random();
    if (i % 4 == 0) {  // subnormal, zero, infinity or NaN
      const bool top = (i & 4) != 0;
      singleBits = top ? singleBits | 0x7F800000u : singleBits & ~0x7F800000u;
      doubleBits = top ? doubleBits | (std::uint64_t{0x7FF} << 52)
                       : doubleBits & ~(std::uint64_t{0x7FF} << 52);
      if (i % 8 == 0) {
        singleBits &= 0xFF800000u;
        doubleBits &= ~std::uint64_t{0} << 52;
      }
    }
    const auto single = std::bit_cast<float>(singleBits);
    const auto wide = std::bit_cast<double>(doubleBits);
    if (!check(single, X::fromFloat(single)) || !check(wide, X::fromDouble(wide))) {
      ADD_FAILURE() << std::hex << singleBits << " " << doubleBits;
      ++mismatches;
    }
  }
}

TEST(ExtendedFloat, EachOperationRoundsOnceToNearestEven) {
  // 2^63 + 0.5 and 2^63 + 1.5 are ties: to the even neighbour.
  expectParts(parts(kTop, 0) + X::fromDouble(0.5), false, kTop, 0);
  expectParts(parts(kTop, 0) + X::fromDouble(1.5), false, kTop + 2, 0);
  // Just above the tie: up.
  expectParts(parts(kTop, 0) + parts(kTop + 1, -64), false, kTop + 1, 0);
  // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits: a tie, kept even.
  const X factor = X::fromParts(false, (std::uint64_t{1} << 32) + 1, 0);
  expectParts(factor * factor, false, kTop + (std::uint64_t{1} << 32), 1);
  // Differences: cancelling, borrowing into the binade below, ties there,
  // and a subtrahend whose lowest bits decide the rounding.
  const std::uint64_t allOnes = ~std::uint64_t{0};
  expectParts(parts(kTop + 3, 0) - parts(kTop + 1, 0), false, kTop, -62);
  expectParts(parts(kTop, 0) - parts(1, -1), false, allOnes, -1);
  // Counted in halves, the results here and on the next line are 2^64 - 1.5 and 2^64 - 0.5. Both
  // are ties: the first goes to the even 2^64 - 2, the second to 2^64, which is kTop with exponent
  // 0.
  expectParts(parts(kTop, 0) - parts(3, -2), false, allOnes - 1, -1);
  expectParts(parts(kTop, 0) - parts(1, -2), false, kTop, 0);
  // The subtrahend is 0.25 + 2^-65. Without its lowest bit this would be the tie above and give
  // kTop.
  expectParts(parts(kTop, 0) - parts(kTop + 1, -65), false, allOnes, -1);
  expectParts(parts(kTop, 0) - parts(kTop, -200), false, kTop, 0);
  // Quotients.
  expectParts(X::fromInt(1) / X::fromInt(3), false, 0xAAAAAAAAAAAAAAABu, -65);
  expectParts(X::fromInt(2) / X::fromInt(3), false, 0xAAAAAAAAAAAAAAABu, -64);
  expectParts(X::fromInt(1) / X::fromInt(10), false, 0xCCCCCCCCCCCCCCCDu, -67);
  expectParts(X::fromInt(-4992) * X::fromFloat(40.0f) / X::fromFloat(1000.0f), true,
              0xC7AE147AE147AE14u, -56);
  // 1 - 1 is +0; -0 + -0 stays -0.
  EXPECT_FALSE((X::fromInt(1) - X::fromInt(1)).negative());
  EXPECT_TRUE((X::fromDouble(-0.0) + X::fromDouble(-0.0)).negative());
}

TEST(ExtendedFloat, ToDoubleRoundsOnceWithSubnormalsAndOverflow) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    X value;
    double result;
  };
  // The extended significand has 64 bits, a double's 53, so near 1 a double's last place is 2^11
  // units and 2^10 is half of it. Below 2^-1022 the last place stays 2^-1074: 3 x 2^-1075 is 1.5
  // of them and goes to the even 2.
  const Case cases[] = {
      {parts(kTop + (std::uint64_t{1} << 10), -63), 1.0},  // 1 + 2^-53: tie to even
      {parts(kTop + (std::uint64_t{3} << 10), -63), 1.0 + 2 * 0x1p-52},
      {parts(kTop + (std::uint64_t{1} << 10) + 1, -63), 1.0 + 0x1p-52},
      {parts(1, -1075), 0.0},  // half the smallest subnormal: tie to zero
      {parts(3, -1076), tiny},
      {parts(3, -1075), 2 * tiny},
      {parts(~std::uint64_t{0}, -1086), 0x1p-1022},  // rounds up into the normal range
      {parts(~std::uint64_t{0} >> 11, 971), largest},
      {parts((~std::uint64_t{0} >> 11) * 2 + 1, 970), HUGE_VAL},  // tie above the largest
      {parts(1, 1024), HUGE_VAL},
      {X::fromParts(true, 1, 5000), -HUGE_VAL},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toDouble(), c.result) << c.result;
}

// Rounded to double precision, kept as an extended value: the same as
// through a double, subnormal doubles and overflow included.
TEST(ExtendedFloat, RoundedToDoubleKeepsTheFormat) {
  const std::uint64_t unit = std::uint64_t{1} << 11;  // the last bit a double keeps
  expectParts(parts(kTop + unit / 2, -63).roundedToDouble(), false, kTop, -63);  // tie, even
  expectParts(parts(kTop + 3 * unit / 2, -63).roundedToDouble(), false, kTop + 2 * unit, -63);
  expectParts(parts(kTop + unit / 2 + 1, -63).roundedToDouble(), false, kTop + unit, -63);
  // With the 64 bits set, rounding carries out of the top, so the significand becomes kTop and the
  // exponent rises by one.
  expectParts(X::fromParts(true, ~std::uint64_t{0}, -63).roundedToDouble(), true, kTop, -62);
  // Largest double and above it.
  const std::uint64_t largest = ~std::uint64_t{0} << 11;
  expectParts(parts(largest, 1023 - 63).roundedToDouble(), false, largest, 1023 - 63);
  EXPECT_EQ(parts(largest + unit / 2, 1023 - 63).roundedToDouble().kind(), X::Kind::Infinity);
  EXPECT_EQ(parts(kTop, 1024 - 63).roundedToDouble().kind(), X::Kind::Infinity);
  // Below the normal doubles the precision shrinks: 3 x 2^-1076 rounds up to
  // the smallest subnormal 2^-1074, 2^-1075 (a tie) down to zero.
  expectParts(parts(3, -1076).roundedToDouble(), false, kTop, -1074 - 63);
  EXPECT_TRUE(parts(1, -1075).roundedToDouble().isZero());
  expectParts(parts(~std::uint64_t{0}, -1086).roundedToDouble(), false, kTop, -1022 - 63);
  EXPECT_TRUE(X().roundedToDouble().isZero());
  EXPECT_EQ(X::infinity(true).roundedToDouble().toDouble(), -HUGE_VAL);
  EXPECT_EQ(X::notANumber().roundedToDouble().kind(), X::Kind::NaN);
  EXPECT_TRUE(parts(1, X::kMinExponent - 10).roundedToDouble().isZero());
}

TEST(ExtendedFloat, RangeOfTheExtendedFormat) {
  const X smallestNormal = parts(1, X::kMinExponent);
  expectParts(smallestNormal, false, kTop, X::kMinExponent - 63);
  // Below it the precision shrinks; half the smallest subnormal ties to zero.
  expectParts(smallestNormal / X::fromInt(4), false, kTop >> 2, X::kMinExponent - 63);
  EXPECT_TRUE(parts(1, X::kMinExponent - 64).isZero());
  // 1.5 times the smallest subnormal is a tie and goes to 2. The significand stays 2 without being
  // shifted up, as the exponent is at its floor.
  expectParts(parts(3, X::kMinExponent - 64), false, 2, X::kMinExponent - 63);
  const X largest = parts(~std::uint64_t{0}, X::kMaxExponent - 63);
  EXPECT_TRUE(largest.isFinite());
  EXPECT_EQ((largest * X::fromInt(2)).kind(), X::Kind::Infinity);
  // Half a last place more than the largest value: the tie goes up to the even 2^64, past the
  // range.
  EXPECT_EQ((largest + parts(1, X::kMaxExponent - 64)).kind(), X::Kind::Infinity);
  // The outermost int exponents: adjusting them while normalising must not wrap round.
  EXPECT_EQ(parts(1, std::numeric_limits<int>::max()).kind(), X::Kind::Infinity);
  EXPECT_TRUE(parts(~std::uint64_t{0}, std::numeric_limits<int>::min()).isZero());
}

TEST(ExtendedFloat, InfinityAndNaNFollowTheUsualRules) {
  const X inf = X::infinity(false);
  const X one = X::fromInt(1);
  // Default construction gives +0, which decides the signs of the quotients by it below.
  const X zero;
  EXPECT_EQ((inf - inf).kind(), X::Kind::NaN);
  EXPECT_EQ((zero * inf).kind(), X::Kind::NaN);
  EXPECT_EQ((zero / zero).kind(), X::Kind::NaN);
  EXPECT_EQ((inf / inf).kind(), X::Kind::NaN);
  EXPECT_EQ((X::notANumber() + one).kind(), X::Kind::NaN);
  EXPECT_EQ((one / zero).toDouble(), HUGE_VAL);
  EXPECT_EQ((X::fromInt(-1) / zero).toDouble(), -HUGE_VAL);
  EXPECT_EQ((one / inf).toDouble(), 0.0);
  EXPECT_EQ((inf + one).toDouble(), HUGE_VAL);
  EXPECT_TRUE(std::isnan(X::fromDouble(std::nan("")).toDouble()));
  EXPECT_EQ(X::fromFloat(-std::numeric_limits<float>::infinity()).toDouble(), -HUGE_VAL);
}

TEST(ExtendedFloat, PowersOfTen) {
  expectParts(X::powerOfTen(0), false, kTop, -63);
  expectParts(X::powerOfTen(27), false, 0xCECB8F27F4200F3Au, 26);  // exact: 5^27 x 2^27
  // 10^28 needs 66 bits: rounded (here down).
  expectParts(X::powerOfTen(28), false, 0x813F3978F8940984u, 30);
  std::uint64_t power = 1;
  // 10^19 is the last power of ten in 64 bits. The multiplication after it wraps, which is defined
  // for unsigned numbers, and its result is not used.
  for (int k = 0; k <= 19; ++k, power *= 10) {
    EXPECT_EQ(X::powerOfTen(k).toDouble(), static_cast<double>(power)) << k;
  }
  EXPECT_EQ(X::powerOfTen(308).toDouble(), 1e308);
  expectParts(X::powerOfTen(323), false, 0xFCF62C1DEE382C42u, 1009);
}

// The 128 / 64-bit division under the quotients, portable and native,
// against the compiler's own 128-bit division.
TEST(ExtendedFloat, WideDivisionGivesQuotientAndRemainder) {
  __extension__ typedef unsigned __int128 Wide;
  std::mt19937_64 random(5489);
  struct Case {
    std::uint64_t high, low, divisor;
  };
  // The quotient fits in 64 bits as long as high < divisor, and the divisors here have their top
  // bit set. The random cases keep to both through % divisor and | kTop.
  std::vector<Case> cases = {
      {0, 0, kTop},
      {kTop - 1, ~std::uint64_t{0}, kTop},
      {~std::uint64_t{0} - 1, ~std::uint64_t{0}, ~std::uint64_t{0}},
      {0xFFFFFFFF00000000u, 0, 0xFFFFFFFF00000001u},  // digit estimates that need correcting
      {0x7FFFFFFFFFFFFFFFu, 0xFFFFFFFF00000000u, 0x8000000000000001u},
  };
  for (int i = 0; i < 100'000; ++i) {
    const std::uint64_t divisor = random() | kTop;
    const std::uint64_t high = random() % divisor;
    cases.push_back({high, random(), divisor});
  }
  for (const Case& c : cases) {
    const Wide dividend = (Wide{c.high} << 64) | c.low;
    const auto quotient = static_cast<std::uint64_t>(dividend / c.divisor);
    const auto remainder = static_cast<std::uint64_t>(dividend % c.divisor);
    for (const WideDivision d :
         {divideWidePortably(c.high, c.low, c.divisor), divideWide(c.high, c.low, c.divisor)}) {
      ASSERT_EQ(d.quotient, quotient) << std::hex << c.high << " " << c.low << " " << c.divisor;
      ASSERT_EQ(d.remainder, remainder) << std::hex << c.high << " " << c.low << " " << c.divisor;
    }
  }
}

#if defined(__x86_64__)

// The hardware's 80-bit format as the reference: every operation of the
// portable type must give the same bits as the x87 unit.
__extension__ typedef unsigned __int128 Wide;

// Exact: long double has the same 64-bit significand, so the conversion and ldexp round nothing.
// The sign is multiplied in so that a negative zero stays -0.
long double hardware(const X& x) {
  if (x.kind() == X::Kind::NaN) return std::numeric_limits<long double>::quiet_NaN();
  const long double sign = x.negative() ? -1.0L : 1.0L;
  if (x.kind() == X::Kind::Infinity) return sign * HUGE_VALL;
  return sign * std::ldexp(static_cast<long double>(x.significand()), x.exponent());
}

bool same(const X& portable, long double reference) {
  const long double value = hardware(portable);
  if (std::isnan(reference)) return std::isnan(value);
  return value == reference && std::signbit(value) == std::signbit(reference);
}

double randomDouble(std::mt19937_64& random) {
  for (;;) {
    const double d = std::bit_cast<double>(random());
    if (std::isfinite(d)) return d;
  }
}

// Operands of every kind: doubles of the whole range, full 64-bit
// significands near one another and far apart, and a few values at the ends
// of the extended range.
X randomOperand(std::mt19937_64& random) {
  // Of 100 draws about 30 are doubles, 5 small integers, 50 have exponents from -80 to 80, so that
  // many sums overlap and round, 13 run from -16450 to 16449 to reach both ends of the range, and
  // 2 lie at the lowest exponent.
  const std::uint64_t choice = random() % 100;
  const bool negative = (random() & 1) != 0;
  if (choice < 30) return X::fromDouble(randomDouble(random));
  if (choice < 35) return X::fromInt(static_cast<int>(random() % 65536) - 32768);
  const std::uint64_t significand = random() | kTop;
  if (choice < 85)
    return X::fromParts(negative, significand, static_cast<int>(random() % 161) - 80);
  if (choice < 98) {
    return X::fromParts(negative, significand, static_cast<int>(random() % 32900) - 16450);
  }
  return X::fromParts(negative, significand >> (random() % 64), X::kMinExponent - 63);
}

TEST(ExtendedFloatProperty, OperationsMatchTheHardware) {
  std::mt19937_64 random(20261223);
  constexpr int kRuns = 1'000'000;
  int mismatches = 0;
  for (int i = 0; i < kRuns; ++i) {
    const X a = randomOperand(random);
    X b = randomOperand(random);
    // Now and then operands that nearly cancel.
    if (i % 8 == 0)
      b = X::fromParts(a.negative(), a.significand() ^ (random() & 0xFFFF), a.exponent());
    // On this platform long double arithmetic rounds once to 64 bits, as the type does, so the
    // results must be equal; no tolerance is allowed.
    const long double ha = hardware(a);
    const long double hb = hardware(b);
    const bool ok = same(a + b, ha + hb) && same(a - b, ha - hb) && same(a * b, ha * hb) &&
                    same(a / b, ha / hb) && a.toDouble() == static_cast<double>(ha) &&
                    same(a.roundedToDouble(), static_cast<double>(ha));
    if (!ok && ++mismatches <= 5) {
      ADD_FAILURE() << std::hexfloat << "a = " << ha << ", b = " << hb;
    }
  }
  std::cout << "extended operations compared with the hardware: " << kRuns << " operand pairs, "
            << 5 * kRuns << " results\n";
  RecordProperty("operand_pairs", kRuns);
  EXPECT_EQ(mismatches, 0);
}

TEST(ExtendedFloatProperty, PowersOfTenAreTheNearestExtendedValues) {
  for (int k = 0; k <= X::kMaxPowerOfTen; ++k) {
    const long double nearest = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
    EXPECT_TRUE(same(X::powerOfTen(k), nearest)) << k;
  }
}

// toDecimalDigits done with the hardware's long double, step by step the
// same way.
DecimalDigits hardwareDigits(double x) {
  if (x == 0) return {false, "0", 0};
  static const auto* powers = [] {
    static long double table[X::kMaxPowerOfTen + 1];
    for (int k = 0; k <= X::kMaxPowerOfTen; ++k) {
      table[k] = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
    }
    return table;
  }();
  const long double a = std::fabs(static_cast<long double>(x));
  // For negative e the value is multiplied by 10^-e, as 10^e itself would already be inexact.
  const auto scaled = [&](int e) { return e >= 0 ? a / powers[e] : a * powers[-e]; };
  // 78913 / 2^18 is just under log10(2), so this estimates the decimal exponent from the binary
  // one. 743.588 has ilogb 9: 9 x 78913 >> 18 is 2, e is 3 and v is 0.743588. The shift rounds
  // down for negative numbers too.
  int e = ((std::ilogb(a) * 78913) >> 18) + 1;
  long double v = scaled(e);
  // ilogb ignores the fraction, so the estimate can be one too low: 1000 also has ilogb 9, giving
  // e = 3 and v = 1; with e = 4, v is 0.1.
  if (v >= 1) v = scaled(++e);
  // So near 1 that the increment below would carry to 1 and give 17 digits; a tenth of it leaves
  // room.
  if (v >= 1 - std::ldexp(922.0L, -64)) {
    v *= std::strtold("0.1", nullptr);
    ++e;
  }
  // Fixed point with 67 bits after the point: v is about 0.1 or more, above 2^-4, so its 64 bits
  // fit. The increment, 922 x 2^-64, is about 4.998 x 10^-17, a shade less than half of the
  // sixteenth digit. The product with 10^16 stays below 2^121 and fits in 128 bits; the shift
  // leaves sixteen digits.
  const Wide sum = static_cast<Wide>(std::ldexp(v, 67)) + (Wide{922} << 3);
  std::string digits =
      std::to_string(static_cast<std::uint64_t>(sum * 10'000'000'000'000'000u >> 67));
  if (digits.size() < 16) {
    digits.insert(0, 16 - digits.size(), '0');
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {x < 0, digits, e};
}

// The sixteen digits of the exactly rounded decimal value, rounded half up;
// empty when the value lies so near a half-way point of the sixteenth digit
// that the 922 x 2^-64 increment decides.
std::string exactDigits(double x, int& exponent) {
  char text[64];
  // One digit, the point, twenty digits, then "e" at index 22: the fixed positions below rely on
  // this, and on fabs for the missing minus sign.
  std::snprintf(text, sizeof text, "%.20e", std::fabs(x));
  std::string all = std::string(1, text[0]) + std::string(text + 2, 20);
  // The exponent is for digits that all stand after the point: 7.43e+02 is 0.743 x 10^3.
  exponent = std::atoi(text + 23) + 1;
  const int rest = std::stoi(all.substr(16));
  // The remainder is the five digits after the sixteenth, 50000 being half. The increment amounts
  // to about 49982 of these units, so a remainder of 50010 would round up here but not there;
  // within 100 of half no verdict is given.
  if (rest > 49900 && rest < 50100) return "";
  std::uint64_t number = std::stoull(all.substr(0, 16)) + (rest >= 50000 ? 1 : 0);
  // 9999999999999999 rounded up has 17 digits; it becomes 10^15 with the exponent one higher.
  if (number == 10'000'000'000'000'000u) {
    number /= 10;
    ++exponent;
  }
  std::string digits = std::to_string(number);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

TEST(ExtendedFloatProperty, DecimalDigitsMatchTheHardwareAndTheExactValue) {
  std::mt19937_64 random(8822868048252762);
  constexpr int kRuns = 2'000'000;
  int mismatches = 0;
  int nearHalf = 0;
  for (int i = 0; i < kRuns; ++i) {
    const double x = randomDouble(random);
    const DecimalDigits digits = toDecimalDigits(x);
    int exponent = 0;
    const std::string exact = exactDigits(x, exponent);
    if (exact.empty()) ++nearHalf;
    // Where exactDigits gives nothing, the hardware alone decides. It also covers the sign, which
    // exactDigits drops.
    const bool ok = digits == hardwareDigits(x) &&
                    (exact.empty() || (digits.digits == exact && digits.exponent == exponent));
    if (!ok && ++mismatches <= 5) {
      ADD_FAILURE() << std::hexfloat << x << " gave " << digits.digits << " E " << digits.exponent;
    }
  }
  std::cout << "decimal digits compared with the hardware and the exact value: " << kRuns
            << " doubles (" << nearHalf
            << " near a half-way point compared with the hardware only)\n";
  RecordProperty("doubles", kRuns);
  EXPECT_EQ(mismatches, 0);
}

#endif

}  // namespace
}  // namespace quobex
