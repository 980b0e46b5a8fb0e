/*
 * Works out the terms one by one and adds them with the grouping and roundings of
 * computeRamRequirementStepByStep, so the sum equals its kilobytes bit for bit. The constants are
 * repeated here, so a change to one has to be made in both places. The list is filled in the order
 * the header gives.
 */
#include "calc/ram_terms.h"

#include "console/extended_float.h"

namespace quobex {

namespace {

using X = ExtendedFloat;

X whole(int value) { return X::fromInt(value); }
X single(float value) { return X::fromFloat(value); }
X term(const X& value) { return value.roundedToDouble(); }

}  // namespace

// Each term as the formula computes it: the whole number times (or divided
// by) the single-precision constant, in extended precision, rounded once to
// a double.
RamTerms computeRamTerms(const ServerProfile& p) {
  // The product is an int cut to 16 bits: 1310 users give 32750, but 1311 give 32775, which wraps
  // to -32761.
  const auto userSlots = static_cast<std::int16_t>(p.users * 25);
  const auto workstationSlots = static_cast<std::int16_t>(p.workstations * 20);
  const X entries = term(whole(p.directoryEntries) * single(40.0f) / single(1000.0f));
  const X cache = term(whole(p.cacheBlock) * single(0.008f));
  const X drive = term(whole(p.driveMegabytes));
  const X slots = term(whole(userSlots) * single(0.056f));
  const X workstations = term(whole(workstationSlots) / single(1000.0f));
  const X buffers = term(whole(p.users) * single(0.8f));
  const X tables = term(whole(p.users) * single(2.26f));
  const X cards = term(whole(p.interfaceCards) * single(11.3f));
  const X system = whole(p.operatingSystemKilobytes);

  RamTerms terms;
  terms.kilobytes = {entries.toDouble(), cache.toDouble(),        drive.toDouble(),
                     slots.toDouble(),   workstations.toDouble(), buffers.toDouble(),
                     tables.toDouble(),  cards.toDouble(),        system.toDouble()};
  // With the default profile: 199.68 + 32.768 + 80 + 11.2 + 6.56 + 29.38 + 384, about 743.588.
  const X sum = entries + cache + drive + slots + term(workstations + buffers) +
                term(tables + cards) + system;
  terms.sum = sum.toDouble();
  return terms;
}

}  // namespace quobex
