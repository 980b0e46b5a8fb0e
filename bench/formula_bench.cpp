// The RAM formula over profiles across the form's range, and the four
// extended-precision operations it is made of. On x86-64 the same formula in
// the processor's 80-bit floating point is the reference: same results, bit
// for bit, in a fraction of the time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "bench/figures.h"
#include "calc/ram_formula.h"
#include "calc/ram_formula_x87.h"
#include "console/extended_float.h"

namespace {

using quobex::ExtendedFloat;
using quobex::ServerProfile;

// The loops below take these in turn, so a figure is the mean cost over the four profiles rather
// than that of one input.
constexpr std::array<ServerProfile, 4> kProfiles{{
    {8, 8, 1, 80, 384, 4096, 4992},
    {1, 1, 1, 40, 256, 512, 512},
    {999, 250, 6, 1200, 2048, 4096, 25344},
    {37, 120, 3, 615, 1024, 1024, 12800},
}};

void BM_ComputeRamRequirement(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const quobex::RamRequirement requirement =
        quobex::computeRamRequirement(kProfiles[i++ % kProfiles.size()]);
    // Makes the result count as used; without it the compiler could drop the computation being
    // timed.
    benchmark::DoNotOptimize(requirement);
  }
  state.SetItemsProcessed(state.iterations());
}

// Same loop and same profiles as BM_ComputeRamRequirement, so that the two medians differ only by
// the function called.
void BM_ComputeRamRequirementStepByStep(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const quobex::RamRequirement requirement =
        quobex::computeRamRequirementStepByStep(kProfiles[i++ % kProfiles.size()]);
    benchmark::DoNotOptimize(requirement);
  }
  state.SetItemsProcessed(state.iterations());
}

#if defined(__x86_64__)

// Compares both results for every profile before the timed loop starts, so the check costs the
// figure nothing. On a difference the benchmark ends with an error, because a time for other
// results would be no reference.
void BM_ComputeRamRequirementOnThe80BitUnit(benchmark::State& state) {
  for (const ServerProfile& profile : kProfiles) {
    const quobex::RamRequirement portable = quobex::computeRamRequirement(profile);
    const quobex::RamRequirement hardware = quobex::hardwareRamRequirement(profile);
    // Exact comparison, with no tolerance: the two are meant to agree bit for bit.
    if (portable.kilobytes != hardware.kilobytes || portable.megabytes != hardware.megabytes) {
      state.SkipWithError("the 80-bit unit gives other results");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // Found without `quobex::` through the namespace of its argument's type.
    const quobex::RamRequirement requirement =
        hardwareRamRequirement(kProfiles[i++ % kProfiles.size()]);
    benchmark::DoNotOptimize(requirement);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("reference: the same results in long double");
}

BENCHMARK(BM_ComputeRamRequirementOnThe80BitUnit);

#endif

// The operation is a template parameter, not a function pointer, so the compiler can inline the
// lambda and the loop times little besides the arithmetic.
template <typename Operation>
void binaryOperation(benchmark::State& state, Operation operation) {
  const std::array<ExtendedFloat, 4> left{ExtendedFloat::fromInt(4992), ExtendedFloat::fromInt(-25),
                                          ExtendedFloat::fromDouble(743.5880021119118),
                                          ExtendedFloat::fromFloat(11.3f)};
  const std::array<ExtendedFloat, 4> right{
      ExtendedFloat::fromFloat(0.008f), ExtendedFloat::fromFloat(1000.0f),
      ExtendedFloat::fromDouble(0.056000000536441803), ExtendedFloat::fromInt(384)};
  std::size_t i = 0;
  for (auto _ : state) {
    // The right operand moves on once the left has gone round, so 16 iterations cover all 16
    // pairs: i = 5 takes left[1] and right[1], -25 and 1000. No right operand is zero, so the same
    // table serves division.
    const ExtendedFloat result = operation(left[i % 4], right[(i / 4) % 4]);
    // Kept apart from the line above, which reads i twice.
    ++i;
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ExtendedAdd(benchmark::State& state) {
  binaryOperation(state, [](const ExtendedFloat& a, const ExtendedFloat& b) { return a + b; });
}
void BM_ExtendedMultiply(benchmark::State& state) {
  binaryOperation(state, [](const ExtendedFloat& a, const ExtendedFloat& b) { return a * b; });
}
void BM_ExtendedDivide(benchmark::State& state) {
  binaryOperation(state, [](const ExtendedFloat& a, const ExtendedFloat& b) { return a / b; });
}
// The multiplication is timed along with the two conversions; set the figure against
// BM_ExtendedMultiply to see what they add.
void BM_ExtendedToDoubleAndBack(benchmark::State& state) {
  binaryOperation(state, [](const ExtendedFloat& a, const ExtendedFloat& b) {
    return ExtendedFloat::fromDouble((a * b).toDouble());
  });
}

}  // namespace

BENCHMARK(BM_ComputeRamRequirement);
BENCHMARK(BM_ComputeRamRequirementStepByStep);
BENCHMARK(BM_ExtendedAdd);
BENCHMARK(BM_ExtendedMultiply);
BENCHMARK(BM_ExtendedDivide);
BENCHMARK(BM_ExtendedToDoubleAndBack);

// The names must match the registered functions: a figure whose benchmark has no median is left
// out. The first has an absolute goal of 30 ns, the reference being only shown beside it; the goal
// of 0 in the second means no verdict.
int main(int argc, char** argv) {
  return bench::runWithFigures(
      argc, argv,
      {{"the formula", "BM_ComputeRamRequirement", "BM_ComputeRamRequirementOnThe80BitUnit",
        "80-bit unit", 30, false},
       {"  one extended operation after another", "BM_ComputeRamRequirementStepByStep",
        "BM_ComputeRamRequirementOnThe80BitUnit", "80-bit unit", 0, false}});
}
