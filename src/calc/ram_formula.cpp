#include "calc/ram_formula.h"

#include <array>
#include <bit>
#include <cstddef>
#include <limits>

#include "console/extended_float.h"

namespace quobex {

namespace {

// The constants are single precision and enter the sums as their exact
// binary32 values, not as the decimals they stand for.
constexpr float kDirectoryEntryBytes = 40.0f;
constexpr float kThousand = 1000.0f;
constexpr float kCachePerByte = 0.008f;
constexpr float kPerUserSlot = 0.056f;
constexpr float kPerUserBuffer = 0.8f;
constexpr float kPerUserTable = 2.26f;
constexpr float kPerInterfaceCard = 11.3f;
constexpr double kKilobytesPerMegabyte = 1000.0;

using X = ExtendedFloat;

X whole(int value) { return X::fromInt(value); }
X single(float value) { return X::fromFloat(value); }
// A term is kept as a double: computed in extended precision, rounded once.
X term(const X& value) { return value.roundedToDouble(); }

std::int16_t userSlots(const ServerProfile& p) { return static_cast<std::int16_t>(p.users * 25); }
std::int16_t workstationSlots(const ServerProfile& p) {
  return static_cast<std::int16_t>(p.workstations * 20);
}

// A double divided by 1000 in extended precision and rounded to double is
// the double quotient: the extended result rounds the other way only when it
// falls on a midpoint between two doubles, so within 2^-12 of a unit of one
// from it. But for a double a, a quotient unit 2^e and any k,
// a / 1000 - (2k + 1) x 2^(e-1) is a multiple of 2^(e-1) / 125: zero, or at
// least 2^-8 of a unit. So the shortcut divides in double precision.
constexpr double thousandth(double value) { return value / static_cast<double>(kThousand); }

// The shortcut. With no value below zero and no 16-bit product that wraps,
// every term is zero or at least 0.008 and the sum stays below 2^19; in units
// of 2^-64 each term is then a whole number below 2^83. A 128-bit integer
// holds every term and every partial sum exactly, and rounding a sum to the
// 64 bits of the extended format, or a term to the 53 of a double, is
// cutting bits off it.
__extension__ typedef unsigned __int128 Wide;
constexpr int kFractionBits = 64;
constexpr int kExtendedBits = 64;
constexpr int kDoubleBits = 53;

int bitLength(std::uint64_t x) { return 64 - std::countl_zero(x); }
int bitLength(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 64 + bitLength(high) : bitLength(static_cast<std::uint64_t>(x));
}
int trailingZeros(Wide x) {
  const auto low = static_cast<std::uint64_t>(x);
  return low != 0 ? std::countr_zero(low)
                  : 64 + std::countr_zero(static_cast<std::uint64_t>(x >> 64));
}

// x rounded to `bits` significant bits, to nearest with ties to even. The
// bits cut off lie in the low half for every value of the shortcut. Adding
// half a unit, less one unless the last bit kept is odd, carries into the
// kept bits exactly when the rounding goes up.
Wide roundedTo(Wide x, int bits) {
  const int drop = bitLength(x) - bits;
  if (drop <= 0) return x;
  const std::uint64_t unit = std::uint64_t{1} << drop;
  const std::uint64_t odd = (static_cast<std::uint64_t>(x) >> drop) & 1;
  return (x + (unit / 2 - 1 + odd)) & ~Wide{unit - 1};
}

// Terms added left to right in extended precision, each partial sum rounded.
// All are multiples of the lowest bit any of them has and none is larger
// than the total, so when the total has at most 64 bits from there up no
// partial sum is rounded and the exact total is the answer.
template <std::size_t count>
Wide extendedSum(const std::array<Wide, count>& terms) {
  Wide total = 0;
  Wide bits = 0;
  for (const Wide t : terms) {
    total += t;
    bits |= t;
  }
  if (bits == 0 || bitLength(total) - trailingZeros(bits) <= kExtendedBits) return total;
  Wide sum = terms[0];
  for (std::size_t i = 1; i < count; ++i) sum = roundedTo(sum + terms[i], kExtendedBits);
  return sum;
}

// A double that is zero or at least 2^-12 (and below 2^19).
Wide inFixedPoint(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (bits == 0) return 0;
  const int field = static_cast<int>(bits >> 52);
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1}
                                                                                  << 52;
  return Wide{significand} << (field - 1075 + kFractionBits);
}

// significand x 2^exponent, the significand of no more than 53 bits, as the
// double it is (a normal one).
double doubleOf(Wide significand, int exponent) {
  if (significand == 0) return 0;
  const int length = bitLength(significand);
  const std::uint64_t top = length > kDoubleBits
                                ? static_cast<std::uint64_t>(significand >> (length - kDoubleBits))
                                : static_cast<std::uint64_t>(significand) << (kDoubleBits - length);
  return std::bit_cast<double>((static_cast<std::uint64_t>(exponent + length - 1 + 1023) << 52) |
                               (top & ((std::uint64_t{1} << 52) - 1)));
}

// A single-precision constant c as c x 2^64 = significand x 2^shift.
struct Scaled {
  std::uint64_t significand;
  int shift;
};

constexpr Scaled scaled(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  return {(bits & 0x7FFFFF) | (std::uint32_t{1} << 23), field - 150 + kFractionBits};
}

// count x c: below 2^15 x 2^24, exact in a double and so the term itself.
template <const float& constant>
Wide product(int count) {
  constexpr Scaled c = scaled(constant);
  static_assert(c.shift >= 0);
  return Wide{static_cast<std::uint64_t>(count) * c.significand} << c.shift;
}

Wide fixedWhole(std::int16_t count) {
  return Wide{static_cast<std::uint64_t>(count)} << kFractionBits;
}

// The dividing terms over the grids' values, worked out when the program is
// built: directory entries in steps of 128 and up to 255 workstations.
constexpr int kTabled = 256;
constexpr int kEntriesStep = 128;
constexpr auto kDirectoryEntriesTerms = [] {
  std::array<double, kTabled> terms{};
  for (int i = 0; i < kTabled; ++i) {
    terms[static_cast<std::size_t>(i)] =
        thousandth(static_cast<double>(i * kEntriesStep) * kDirectoryEntryBytes);
  }
  return terms;
}();
constexpr auto kWorkstationTerms = [] {
  std::array<double, kTabled> terms{};
  for (int i = 0; i < kTabled; ++i) terms[static_cast<std::size_t>(i)] = thousandth(i * 20);
  return terms;
}();

double directoryEntriesTerm(std::int16_t entries) {
  if (entries % kEntriesStep == 0 && entries / kEntriesStep < kTabled) {
    return kDirectoryEntriesTerms[static_cast<std::size_t>(entries / kEntriesStep)];
  }
  return thousandth(static_cast<double>(entries) * kDirectoryEntryBytes);
}

double workstationsTerm(std::int16_t workstations, std::int16_t slots) {
  if (workstations < kTabled) return kWorkstationTerms[static_cast<std::size_t>(workstations)];
  return thousandth(slots);
}

bool withinTheShortcut(const ServerProfile& p) {
  constexpr int kLargest = std::numeric_limits<std::int16_t>::max();
  return p.users >= 0 && p.users * 25 <= kLargest && p.workstations >= 0 &&
         p.workstations * 20 <= kLargest && p.interfaceCards >= 0 && p.driveMegabytes >= 0 &&
         p.operatingSystemKilobytes >= 0 && p.cacheBlock >= 0 && p.directoryEntries >= 0;
}

}  // namespace

RamRequirement computeRamRequirement(const ServerProfile& p) {
  if (!withinTheShortcut(p)) return computeRamRequirementStepByStep(p);
  const Wide t1 = inFixedPoint(directoryEntriesTerm(p.directoryEntries));
  const Wide t2 = product<kCachePerByte>(p.cacheBlock);
  const Wide t3 = fixedWhole(p.driveMegabytes);
  const Wide t4 = product<kPerUserSlot>(userSlots(p));
  // t5 + t6 in extended precision and rounded to double is the double sum for
  // every count of users and workstations the shortcut takes (a test checks
  // each pair): the sum is one double addition.
  const double t5 = workstationsTerm(p.workstations, workstationSlots(p));
  const double t6 = static_cast<double>(p.users) * kPerUserBuffer;
  const Wide t7 = inFixedPoint(t5 + t6);
  // Both multiples of 2^-22 and below 2^19: the sum is exact in a double.
  const Wide t10 = product<kPerUserTable>(p.users) + product<kPerInterfaceCard>(p.interfaceCards);
  const Wide sum =
      extendedSum(std::array{t1, t2, t3, t4, t7, t10, fixedWhole(p.operatingSystemKilobytes)});
  const double kilobytes = doubleOf(roundedTo(sum, kDoubleBits), -kFractionBits);
  return {kilobytes, thousandth(kilobytes)};
}

RamRequirement computeRamRequirementStepByStep(const ServerProfile& p) {
  const X t1 = term(whole(p.directoryEntries) * single(kDirectoryEntryBytes) / single(kThousand));
  const X t2 = term(whole(p.cacheBlock) * single(kCachePerByte));
  const X t3 = term(whole(p.driveMegabytes));
  const X t4 = term(whole(userSlots(p)) * single(kPerUserSlot));
  const X t5 = term(whole(workstationSlots(p)) / single(kThousand));
  const X t6 = term(whole(p.users) * single(kPerUserBuffer));
  const X t7 = term(t5 + t6);
  const X t8 = term(whole(p.users) * single(kPerUserTable));
  const X t9 = term(whole(p.interfaceCards) * single(kPerInterfaceCard));
  const X t10 = term(t8 + t9);

  const X sum = t1 + t2 + t3 + t4 + t7 + t10 + whole(p.operatingSystemKilobytes);
  RamRequirement requirement;
  requirement.kilobytes = sum.toDouble();
  requirement.megabytes =
      (X::fromDouble(requirement.kilobytes) / X::fromDouble(kKilobytesPerMegabyte)).toDouble();
  return requirement;
}

}  // namespace quobex
