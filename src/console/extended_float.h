// Extended-precision floating point, done in integer arithmetic so that every
// platform computes the same bits: a sign, a 64-bit significand and a binary
// exponent, with the range, gradual underflow and rounding (to nearest, ties
// to even, once per operation) of the 80-bit extended format.
//
// Infinity and NaN are carried so that no input can crash a caller: they
// come from doubles that hold them, from overflow (infinity), division by
// zero (infinity, or NaN for 0 / 0) and the invalid operations inf - inf,
// 0 x inf and inf / inf (NaN). A NaN carries no sign and no payload.
//
// The common case, normal operands and a normal result, is worked out inline
// below with one 64 x 64-bit product or one 128 / 64-bit quotient; zeros,
// subnormal values, infinities, NaN and results at the ends of the range go
// to the general code in the .cpp file.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

namespace quobex {

// The quotient and remainder of (high x 2^64 + low) / divisor, for
// high < divisor (so that the quotient fits in 64 bits) and the divisor's top
// bit set.
struct WideDivision {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// Long division in 32-bit digits (Knuth's algorithm D for a two-digit
// divisor), each digit estimated with a 64-bit division and corrected.
constexpr WideDivision divideWidePortably(std::uint64_t high, std::uint64_t low,
                                          std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & (kBase - 1);
  const std::uint64_t lowHigh = low >> 32;
  const std::uint64_t lowLow = low & (kBase - 1);

  std::uint64_t digit1 = high / divisorHigh;
  std::uint64_t estimate = high - digit1 * divisorHigh;
  while (digit1 >= kBase || digit1 * divisorLow > ((estimate << 32) | lowHigh)) {
    --digit1;
    estimate += divisorHigh;
    if (estimate >= kBase) break;
  }
  const std::uint64_t middle = (high << 32) + lowHigh - digit1 * divisor;

  std::uint64_t digit0 = middle / divisorHigh;
  estimate = middle - digit0 * divisorHigh;
  while (digit0 >= kBase || digit0 * divisorLow > ((estimate << 32) | lowLow)) {
    --digit0;
    estimate += divisorHigh;
    if (estimate >= kBase) break;
  }
  return {(digit1 << 32) + digit0, (middle << 32) + lowLow - digit0 * divisor};
}

// The same, with the processor's own 128 / 64-bit division where it has one.
inline WideDivision divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__x86_64__)
  WideDivision result{};
  __asm__("divq %[divisor]"
          : "=a"(result.quotient), "=d"(result.remainder)
          : [divisor] "rm"(divisor), "a"(low), "d"(high));
  return result;
#else
  return divideWidePortably(high, low, divisor);
#endif
}

class ExtendedFloat {
 public:
  enum class Kind : std::uint8_t { Finite, Infinity, NaN };

  // Exponent range of the format: a normal value lies in
  // [2^kMinExponent, 2^(kMaxExponent + 1)).
  static constexpr int kMinExponent = -16382;
  static constexpr int kMaxExponent = 16383;
  static constexpr int kSignificandBits = 64;
  // The largest k for which powerOfTen(k) is available.
  static constexpr int kMaxPowerOfTen = 340;

  // Positive zero.
  constexpr ExtendedFloat() = default;

  // All three are exact.
  static constexpr ExtendedFloat fromInt(int value);
  static constexpr ExtendedFloat fromFloat(float value);
  static constexpr ExtendedFloat fromDouble(double value);

  // The value (negative ? -1 : 1) x significand x 2^exponent, rounded once to
  // the format. Used for constants and by tests.
  static ExtendedFloat fromParts(bool negative, std::uint64_t significand, int exponent);
  static constexpr ExtendedFloat infinity(bool negative) {
    return ExtendedFloat(Kind::Infinity, negative, 0, 0);
  }
  static constexpr ExtendedFloat notANumber() { return ExtendedFloat(Kind::NaN, false, 0, 0); }

  // The extended value nearest to 10^k, for 0 <= k <= kMaxPowerOfTen (k
  // outside that range is taken as the nearer end).
  static ExtendedFloat powerOfTen(int k);

  // Rounded once to double, to nearest with ties to even; subnormal results
  // are rounded at their own precision and overflow gives infinity.
  double toDouble() const;
  // The value rounded to double precision and kept in this format:
  // fromDouble(toDouble()), in one step.
  ExtendedFloat roundedToDouble() const;

  Kind kind() const { return kind_; }
  bool isFinite() const { return kind_ == Kind::Finite; }
  bool isZero() const { return kind_ == Kind::Finite && significand_ == 0; }
  bool negative() const { return negative_; }
  // For finite values: value = significand x 2^exponent, the significand's
  // top bit set except for zero (exponent 0) and subnormal values (exponent
  // at its lowest, kMinExponent - 63).
  std::uint64_t significand() const { return significand_; }
  int exponent() const { return exponent_; }

  friend ExtendedFloat operator+(const ExtendedFloat& a, const ExtendedFloat& b);
  friend ExtendedFloat operator-(const ExtendedFloat& a, const ExtendedFloat& b);
  friend ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b);
  friend ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b);

 private:
  __extension__ typedef unsigned __int128 Wide;
  static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

  constexpr ExtendedFloat(Kind kind, bool negative, std::uint64_t significand, int exponent)
      : significand_(significand), exponent_(exponent), kind_(kind), negative_(negative) {}

  // Only a finite, non-zero, normal value has the significand's top bit set
  // (infinity and NaN carry a zero significand).
  static bool bothNormal(const ExtendedFloat& a, const ExtendedFloat& b) {
    return ((a.significand_ & b.significand_) & kTopBit) != 0;
  }
  // mantissa x 2^exponent (mantissa > 0), rounded once.
  static ExtendedFloat rounded(bool negative, Wide mantissa, int exponent);
  // The same for a mantissa whose top bit is bit 126 or 127, as in a product
  // or a sum of two normal values.
  static ExtendedFloat roundedNearlyNormalised(bool negative, Wide mantissa, int exponent);
  // (kept + rest / 2^64) x 2^unit, kept's top bit set and the value in the
  // normal range, rounded to kept or the next value up.
  static ExtendedFloat roundedNormal(bool negative, std::uint64_t kept, std::uint64_t rest,
                                     int unit);
  // The sum of two normal values.
  static ExtendedFloat normalSum(bool negativeA, std::uint64_t a, int exponentA, bool negativeB,
                                 std::uint64_t b, int exponentB);

  // The general code, for every operand and every result.
  static ExtendedFloat roundedInGeneral(bool negative, Wide mantissa, int exponent);
  static ExtendedFloat sumInGeneral(ExtendedFloat a, ExtendedFloat b);
  static ExtendedFloat productInGeneral(ExtendedFloat a, ExtendedFloat b);
  static ExtendedFloat quotientInGeneral(ExtendedFloat a, ExtendedFloat b);
  // A binary interchange format's bits: the fraction, then the biased
  // exponent, then the sign.
  struct BinaryLayout {
    int fractionBits;
    int exponentBits;
    constexpr int bias() const { return (1 << (exponentBits - 1)) - 1; }
  };
  static constexpr BinaryLayout kSingleLayout{23, 8};
  static constexpr BinaryLayout kDoubleLayout{52, 11};
  // A value of the layout, exactly: normal values inline, the rest in the
  // general code.
  static constexpr ExtendedFloat fromBinary(std::uint64_t bits, BinaryLayout layout);
  static ExtendedFloat fromBinaryInGeneral(std::uint64_t bits, BinaryLayout layout);
  static double toDoubleInGeneral(ExtendedFloat x);

  std::uint64_t significand_ = 0;
  int exponent_ = 0;
  Kind kind_ = Kind::Finite;
  bool negative_ = false;

  friend struct ExtendedRounding;
};

constexpr ExtendedFloat ExtendedFloat::fromInt(int value) {
  if (value == 0) return ExtendedFloat();
  const bool negative = value < 0;
  const auto magnitude = static_cast<std::uint64_t>(negative ? -static_cast<std::int64_t>(value)
                                                             : static_cast<std::int64_t>(value));
  const int shift = std::countl_zero(magnitude);
  return ExtendedFloat(Kind::Finite, negative, magnitude << shift, -shift);
}

constexpr ExtendedFloat ExtendedFloat::fromFloat(float value) {
  return fromBinary(std::bit_cast<std::uint32_t>(value), kSingleLayout);
}

constexpr ExtendedFloat ExtendedFloat::fromDouble(double value) {
  return fromBinary(std::bit_cast<std::uint64_t>(value), kDoubleLayout);
}

constexpr ExtendedFloat ExtendedFloat::fromBinary(std::uint64_t bits, BinaryLayout layout) {
  const int fieldMask = (1 << layout.exponentBits) - 1;
  const auto field = static_cast<int>((bits >> layout.fractionBits) & fieldMask);
  if (field == 0 || field == fieldMask) return fromBinaryInGeneral(bits, layout);
  const std::uint64_t hiddenBit = std::uint64_t{1} << layout.fractionBits;
  const int shift = kSignificandBits - 1 - layout.fractionBits;
  const bool negative = ((bits >> (layout.fractionBits + layout.exponentBits)) & 1) != 0;
  return ExtendedFloat(Kind::Finite, negative, ((bits & (hiddenBit - 1)) | hiddenBit) << shift,
                       field - layout.bias() - layout.fractionBits - shift);
}

inline double ExtendedFloat::toDouble() const {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 10;
  int lead = exponent_ + 63;
  if ((significand_ & kTopBit) == 0 || lead < -1022 || lead > 1023) return toDoubleInGeneral(*this);
  std::uint64_t kept = significand_ >> 11;
  const std::uint64_t rest = significand_ & (2 * kHalf - 1);
  if (rest > kHalf || (rest == kHalf && (kept & 1) != 0)) ++kept;
  if ((kept >> 53) != 0) {
    kept >>= 1;
    ++lead;
  }
  if (lead > 1023) return toDoubleInGeneral(*this);
  const std::uint64_t bits = (std::uint64_t{negative_} << 63) |
                             (static_cast<std::uint64_t>(lead + 1023) << 52) |
                             (kept & ((std::uint64_t{1} << 52) - 1));
  return std::bit_cast<double>(bits);
}

inline ExtendedFloat ExtendedFloat::roundedToDouble() const {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 10;
  const int lead = exponent_ + 63;
  if ((significand_ & kTopBit) == 0 || lead < -1022 || lead > 1022) {
    return fromDouble(toDoubleInGeneral(*this));
  }
  std::uint64_t kept = significand_ >> 11;
  const std::uint64_t rest = significand_ & (2 * kHalf - 1);
  if (rest > kHalf || (rest == kHalf && (kept & 1) != 0)) ++kept;
  if ((kept >> 53) != 0) return ExtendedFloat(Kind::Finite, negative_, kTopBit, exponent_ + 1);
  return ExtendedFloat(Kind::Finite, negative_, kept << 11, exponent_);
}

inline ExtendedFloat ExtendedFloat::roundedNormal(bool negative, std::uint64_t kept,
                                                  std::uint64_t rest, int unit) {
  if (rest > kTopBit || (rest == kTopBit && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = kTopBit;
      ++unit;
    }
  }
  if (unit + 63 > kMaxExponent) return infinity(negative);
  return ExtendedFloat(Kind::Finite, negative, kept, unit);
}

inline ExtendedFloat ExtendedFloat::rounded(bool negative, Wide mantissa, int exponent) {
  const auto high = static_cast<std::uint64_t>(mantissa >> 64);
  const int shift = high != 0 ? std::countl_zero(high)
                              : 64 + std::countl_zero(static_cast<std::uint64_t>(mantissa));
  const Wide normalised = mantissa << shift;
  const int unit = exponent - shift + 64;
  if (unit + 63 < kMinExponent) return roundedInGeneral(negative, mantissa, exponent);
  return roundedNormal(negative, static_cast<std::uint64_t>(normalised >> 64),
                       static_cast<std::uint64_t>(normalised), unit);
}

inline ExtendedFloat ExtendedFloat::roundedNearlyNormalised(bool negative, Wide mantissa,
                                                            int exponent) {
  auto kept = static_cast<std::uint64_t>(mantissa >> 64);
  auto rest = static_cast<std::uint64_t>(mantissa);
  int unit = exponent + 64;
  if ((kept & kTopBit) == 0) {
    kept = (kept << 1) | (rest >> 63);
    rest <<= 1;
    --unit;
  }
  if (unit + 63 < kMinExponent) return roundedInGeneral(negative, mantissa, exponent);
  return roundedNormal(negative, kept, rest, unit);
}

inline ExtendedFloat ExtendedFloat::normalSum(bool negativeA, std::uint64_t a, int exponentA,
                                              bool negativeB, std::uint64_t b, int exponentB) {
  if (exponentA < exponentB) {
    std::swap(negativeA, negativeB);
    std::swap(a, b);
    std::swap(exponentA, exponentB);
  }
  const int distance = exponentA - exponentB;
  // The smaller one lies below a quarter of the larger one's last unit: the
  // larger one is the nearest value, whichever the sign.
  if (distance > 65) return ExtendedFloat(Kind::Finite, negativeA, a, exponentA);
  if (distance > 63)
    return sumInGeneral(ExtendedFloat(Kind::Finite, negativeA, a, exponentA),
                        ExtendedFloat(Kind::Finite, negativeB, b, exponentB));
  // Exact in 128 bits: the larger one with its top bit at bit 126, leaving
  // room for a carry, the smaller one shifted to match.
  const Wide large = Wide{a} << 63;
  const Wide small = Wide{b} << (63 - distance);
  if (negativeA == negativeB) {
    return roundedNearlyNormalised(negativeA, large + small, exponentA - 63);
  }
  if (large == small) return ExtendedFloat();
  // Only with equal exponents can the second one be the larger.
  if (large < small) return rounded(negativeB, small - large, exponentA - 63);
  return rounded(negativeA, large - small, exponentA - 63);
}

inline ExtendedFloat operator+(const ExtendedFloat& a, const ExtendedFloat& b) {
  if (!ExtendedFloat::bothNormal(a, b)) return ExtendedFloat::sumInGeneral(a, b);
  return ExtendedFloat::normalSum(a.negative_, a.significand_, a.exponent_, b.negative_,
                                  b.significand_, b.exponent_);
}

inline ExtendedFloat operator-(const ExtendedFloat& a, const ExtendedFloat& b) {
  if (b.kind_ == ExtendedFloat::Kind::NaN) return b;
  const ExtendedFloat negated(b.kind_, !b.negative_, b.significand_, b.exponent_);
  return a + negated;
}

inline ExtendedFloat operator*(const ExtendedFloat& a, const ExtendedFloat& b) {
  if (!ExtendedFloat::bothNormal(a, b)) return ExtendedFloat::productInGeneral(a, b);
  return ExtendedFloat::roundedNearlyNormalised(
      a.negative_ != b.negative_, ExtendedFloat::Wide{a.significand_} * b.significand_,
      a.exponent_ + b.exponent_);
}

inline ExtendedFloat operator/(const ExtendedFloat& a, const ExtendedFloat& b) {
  if (!ExtendedFloat::bothNormal(a, b)) return ExtendedFloat::quotientInGeneral(a, b);
  // The quotient of the significands lies in (1/2, 2): a x 2^63 / b or
  // a x 2^64 / b has exactly 64 bits, and the remainder decides the rounding.
  const std::uint64_t dividend = a.significand_;
  const std::uint64_t divisor = b.significand_;
  const bool atLeast = dividend >= divisor;
  const auto [quotient, remainder] = atLeast ? divideWide(dividend >> 1, dividend << 63, divisor)
                                             : divideWide(dividend, 0, divisor);
  const int unit = a.exponent_ - b.exponent_ - (atLeast ? 63 : 64);
  if (unit + 63 < ExtendedFloat::kMinExponent) return ExtendedFloat::quotientInGeneral(a, b);
  // The remainder against half the divisor, as a 64-bit fraction: above,
  // at or below one half.
  const std::uint64_t toNext = divisor - remainder;
  const std::uint64_t rest = remainder == 0        ? 0
                             : remainder < toNext  ? 1
                             : remainder == toNext ? ExtendedFloat::kTopBit
                                                   : ExtendedFloat::kTopBit + 1;
  return ExtendedFloat::roundedNormal(a.negative_ != b.negative_, quotient, rest, unit);
}

}  // namespace quobex
