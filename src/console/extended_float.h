// Extended-precision floating point, done in integer arithmetic so that every
// platform computes the same bits: a sign, a 64-bit significand and a binary
// exponent, with the range, gradual underflow and rounding (to nearest, ties
// to even, once per operation) of the 80-bit extended format.
//
// Infinity and NaN are carried so that no input can crash a caller: they
// come from doubles that hold them, from overflow (infinity), division by
// zero (infinity, or NaN for 0 / 0) and the invalid operations inf - inf,
// 0 x inf and inf / inf (NaN). A NaN carries no sign and no payload.
#pragma once

#include <cstdint>

namespace quobex {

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
  static ExtendedFloat fromInt(int value);
  static ExtendedFloat fromFloat(float value);
  static ExtendedFloat fromDouble(double value);

  // The value (negative ? -1 : 1) x significand x 2^exponent, rounded once to
  // the format. Used for constants and by tests.
  static ExtendedFloat fromParts(bool negative, std::uint64_t significand, int exponent);
  static ExtendedFloat infinity(bool negative);
  static ExtendedFloat notANumber();

  // The extended value nearest to 10^k, for 0 <= k <= kMaxPowerOfTen (k
  // outside that range is taken as the nearer end).
  static ExtendedFloat powerOfTen(int k);

  // Rounded once to double, to nearest with ties to even; subnormal results
  // are rounded at their own precision and overflow gives infinity.
  double toDouble() const;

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
  constexpr ExtendedFloat(Kind kind, bool negative, std::uint64_t significand, int exponent)
      : kind_(kind), negative_(negative), significand_(significand), exponent_(exponent) {}

  Kind kind_ = Kind::Finite;
  bool negative_ = false;
  std::uint64_t significand_ = 0;
  int exponent_ = 0;

  friend struct ExtendedRounding;
};

}  // namespace quobex
