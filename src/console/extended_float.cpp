#include "console/extended_float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quobex {

__extension__ typedef unsigned __int128 Wide;

struct ExtendedRounding {
  static ExtendedFloat make(ExtendedFloat::Kind kind, bool negative, std::uint64_t significand,
                            int exponent) {
    return ExtendedFloat(kind, negative, significand, exponent);
  }
};

namespace {

using Kind = ExtendedFloat::Kind;

// A binary format to round to: its precision and the exponent range of its
// normal values.
struct Format {
  int bits;
  int minExponent;
  int maxExponent;
};

constexpr Format kExtendedFormat{ExtendedFloat::kSignificandBits, ExtendedFloat::kMinExponent,
                                 ExtendedFloat::kMaxExponent};
constexpr Format kDoubleFormat{53, -1022, 1023};

// A rounded value: significand x 2^exponent, or too large for the format.
struct Rounded {
  std::uint64_t significand = 0;
  int exponent = 0;
  bool overflow = false;
};

int bitLength(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const auto low = static_cast<std::uint64_t>(x);
  return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
}

// Shifts right, folding every bit shifted out into the lowest bit, so that a
// later rounding still sees that something non-zero was lost.
Wide shiftRightSticky(Wide x, int count) {
  if (count <= 0) return x;
  if (count >= 128) return x != 0 ? 1 : 0;
  const Wide lost = x & ((Wide{1} << count) - 1);
  return (x >> count) | (lost != 0 ? 1 : 0);
}

// Rounds mantissa x 2^exponent (mantissa > 0) once to the format, to nearest
// with ties to even. Below the normal range the precision shrinks (gradual
// underflow).
Rounded roundTo(const Format& format, Wide mantissa, int exponent) {
  const int lead = exponent + bitLength(mantissa) - 1;
  const int unit = std::max(lead, format.minExponent) - format.bits + 1;
  int drop = unit - exponent;
  Wide kept = 0;
  if (drop <= 0) {
    kept = mantissa << -drop;
  } else {
    if (drop > 126) {
      mantissa = shiftRightSticky(mantissa, drop - 126);
      drop = 126;
    }
    kept = mantissa >> drop;
    const Wide rest = mantissa & ((Wide{1} << drop) - 1);
    const Wide half = Wide{1} << (drop - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  }
  Rounded rounded{0, unit, false};
  if (kept >> format.bits != 0) {
    kept >>= 1;
    ++rounded.exponent;
  }
  rounded.significand = static_cast<std::uint64_t>(kept);
  rounded.overflow = kept != 0 && rounded.exponent + bitLength(kept) - 1 > format.maxExponent;
  return rounded;
}

ExtendedFloat zero(bool negative) { return ExtendedRounding::make(Kind::Finite, negative, 0, 0); }

// Rounds to the format at any exponent, gradual underflow included.
ExtendedFloat roundedAnywhere(bool negative, Wide mantissa, int exponent) {
  if (mantissa == 0) return zero(negative);
  const Rounded r = roundTo(kExtendedFormat, mantissa, exponent);
  if (r.overflow) return ExtendedFloat::infinity(negative);
  if (r.significand == 0) return zero(negative);
  return ExtendedRounding::make(Kind::Finite, negative, r.significand, r.exponent);
}

// 2^exponent, for an exponent of the normal doubles.
double powerOfTwo(int exponent) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// value x 2^exponent where the result is a double (as a rounded value is), so
// every step is exact; done here rather than through the maths library, which
// the program then does not load.
double scaledByPowerOfTwo(double value, int exponent) {
  constexpr int kStep = 1000;
  for (; exponent > kStep; exponent -= kStep) value *= powerOfTwo(kStep);
  for (; exponent < -kStep; exponent += kStep) value *= powerOfTwo(-kStep);
  return value * powerOfTwo(exponent);
}

bool isNaN(const ExtendedFloat& x) { return x.kind() == Kind::NaN; }
bool isInfinity(const ExtendedFloat& x) { return x.kind() == Kind::Infinity; }

// A finite non-zero value as a wide mantissa with its top bit at bit 125,
// leaving room for a carry and for the bits shifted out of a smaller operand.
struct Aligned {
  Wide mantissa;
  int exponent;
};

Aligned aligned(const ExtendedFloat& x) {
  const int shift = 62 + std::countl_zero(x.significand());
  return {Wide{x.significand()} << shift, x.exponent() - shift};
}

bool magnitudeBelow(const Aligned& a, const Aligned& b) {
  return a.exponent < b.exponent || (a.exponent == b.exponent && a.mantissa < b.mantissa);
}

// Sum of two finite non-zero values.
ExtendedFloat addFinite(const ExtendedFloat& a, const ExtendedFloat& b) {
  Aligned large = aligned(a);
  Aligned small = aligned(b);
  bool negative = a.negative();
  if (magnitudeBelow(large, small)) {
    std::swap(large, small);
    negative = b.negative();
  }
  const Wide shifted = shiftRightSticky(small.mantissa, large.exponent - small.exponent);
  if (a.negative() == b.negative())
    return roundedAnywhere(negative, large.mantissa + shifted, large.exponent);
  const Wide difference = large.mantissa - shifted;
  if (difference == 0) return zero(false);
  return roundedAnywhere(negative, difference, large.exponent);
}

// The decimal powers 10^0 to 10^kMaxPowerOfTen, each rounded once from the
// exact integer, which is built up in 32-bit limbs.
using Limbs = std::vector<std::uint32_t>;

void multiplyByTen(Limbs& limbs) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : limbs) {
    const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
}

int bitLength(const Limbs& limbs) {
  return 32 * static_cast<int>(limbs.size()) - std::countl_zero(limbs.back());
}

// The integer divided by 2^shift, the bits lost folded into the lowest bit.
Wide shiftedDown(const Limbs& limbs, int shift) {
  Wide result = 0;
  bool lost = false;
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    const int position = 32 * static_cast<int>(i) - shift;
    if (position >= 0) {
      result |= Wide{limbs[i]} << position;
    } else if (position > -32) {
      result |= Wide{limbs[i] >> -position};
      lost = lost || (limbs[i] & ((std::uint32_t{1} << -position) - 1)) != 0;
    } else {
      lost = lost || limbs[i] != 0;
    }
  }
  return result | (lost ? 1 : 0);
}

using PowerTable = std::array<ExtendedFloat, ExtendedFloat::kMaxPowerOfTen + 1>;

PowerTable makePowerTable() {
  PowerTable table;
  Limbs power{1};
  for (std::size_t k = 0; k < table.size(); ++k) {
    const int shift = std::max(0, bitLength(power) - 126);
    table[k] = roundedAnywhere(false, shiftedDown(power, shift), shift);
    multiplyByTen(power);
  }
  return table;
}

}  // namespace

ExtendedFloat ExtendedFloat::fromParts(bool negative, std::uint64_t significand, int exponent) {
  // Far outside the range either way the result is the same infinity or
  // zero; the limit keeps the exponent arithmetic within int.
  constexpr int kFarOutside = 1 << 20;
  if (significand == 0) return zero(negative);
  return rounded(negative, significand, std::clamp(exponent, -kFarOutside, kFarOutside));
}

ExtendedFloat ExtendedFloat::roundedInGeneral(bool negative, Wide mantissa, int exponent) {
  return roundedAnywhere(negative, mantissa, exponent);
}

ExtendedFloat ExtendedFloat::fromBinaryInGeneral(std::uint64_t bits, BinaryLayout layout) {
  const int fieldMask = (1 << layout.exponentBits) - 1;
  const auto field = static_cast<int>((bits >> layout.fractionBits) & fieldMask);
  const std::uint64_t hiddenBit = std::uint64_t{1} << layout.fractionBits;
  const std::uint64_t fraction = bits & (hiddenBit - 1);
  const bool negative = ((bits >> (layout.fractionBits + layout.exponentBits)) & 1) != 0;
  if (field == fieldMask) return fraction != 0 ? notANumber() : infinity(negative);
  // A subnormal value's unit is that of the smallest normal exponent.
  const int unit = std::max(field, 1) - layout.bias() - layout.fractionBits;
  return fromParts(negative, field == 0 ? fraction : fraction | hiddenBit, unit);
}

ExtendedFloat ExtendedFloat::powerOfTen(int k) {
  static const PowerTable table = makePowerTable();
  return table[static_cast<std::size_t>(std::clamp(k, 0, kMaxPowerOfTen))];
}

double ExtendedFloat::toDoubleInGeneral(ExtendedFloat x) {
  const double sign = x.negative_ ? -1.0 : 1.0;
  if (x.kind_ == Kind::NaN) return std::nan("");
  if (x.kind_ == Kind::Infinity) return sign * HUGE_VAL;
  if (x.significand_ == 0) return sign * 0.0;
  const Rounded r = roundTo(kDoubleFormat, x.significand_, x.exponent_);
  if (r.overflow) return sign * HUGE_VAL;
  return sign * scaledByPowerOfTwo(static_cast<double>(r.significand), r.exponent);
}

ExtendedFloat ExtendedFloat::sumInGeneral(ExtendedFloat a, ExtendedFloat b) {
  if (isNaN(a) || isNaN(b)) return ExtendedFloat::notANumber();
  if (isInfinity(a)) {
    return isInfinity(b) && a.negative() != b.negative() ? ExtendedFloat::notANumber() : a;
  }
  if (isInfinity(b)) return b;
  if (a.isZero()) return b.isZero() ? zero(a.negative() && b.negative()) : b;
  if (b.isZero()) return a;
  return addFinite(a, b);
}

ExtendedFloat ExtendedFloat::productInGeneral(ExtendedFloat a, ExtendedFloat b) {
  const bool negative = a.negative() != b.negative();
  if (isNaN(a) || isNaN(b)) return ExtendedFloat::notANumber();
  if (isInfinity(a) || isInfinity(b)) {
    return a.isZero() || b.isZero() ? ExtendedFloat::notANumber()
                                    : ExtendedFloat::infinity(negative);
  }
  if (a.isZero() || b.isZero()) return zero(negative);
  return roundedAnywhere(negative, Wide{a.significand()} * b.significand(),
                         a.exponent() + b.exponent());
}

ExtendedFloat ExtendedFloat::quotientInGeneral(ExtendedFloat a, ExtendedFloat b) {
  const bool negative = a.negative() != b.negative();
  if (isNaN(a) || isNaN(b)) return ExtendedFloat::notANumber();
  if (isInfinity(a)) {
    return isInfinity(b) ? ExtendedFloat::notANumber() : ExtendedFloat::infinity(negative);
  }
  if (isInfinity(b)) return zero(negative);
  if (b.isZero())
    return a.isZero() ? ExtendedFloat::notANumber() : ExtendedFloat::infinity(negative);
  if (a.isZero()) return zero(negative);
  const int shiftA = std::countl_zero(a.significand());
  const int shiftB = std::countl_zero(b.significand());
  const std::uint64_t dividend = a.significand() << shiftA;
  const std::uint64_t divisor = b.significand() << shiftB;
  // Two steps of long division give the quotient to 128 bits and more.
  const Wide first = (Wide{dividend} << 64) / divisor;
  const Wide rest = (Wide{dividend} << 64) % divisor;
  const Wide second = (rest << 64) / divisor;
  const bool inexact = (second & 3) != 0 || (rest << 64) % divisor != 0;
  const Wide mantissa = (first << 62) | (second >> 2) | (inexact ? 1 : 0);
  const int exponent = (a.exponent() - shiftA) - (b.exponent() - shiftB) - 126;
  return roundedAnywhere(negative, mantissa, exponent);
}

}  // namespace quobex
