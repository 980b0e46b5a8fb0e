#include "calc/ram_formula.h"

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

}  // namespace

RamRequirement computeRamRequirement(const ServerProfile& p) {
  const auto userSlots = static_cast<std::int16_t>(p.users * 25);
  const auto workstationSlots = static_cast<std::int16_t>(p.workstations * 20);

  const X t1 = term(whole(p.directoryEntries) * single(kDirectoryEntryBytes) / single(kThousand));
  const X t2 = term(whole(p.cacheBlock) * single(kCachePerByte));
  const X t3 = term(whole(p.driveMegabytes));
  const X t4 = term(whole(userSlots) * single(kPerUserSlot));
  const X t5 = term(whole(workstationSlots) / single(kThousand));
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
