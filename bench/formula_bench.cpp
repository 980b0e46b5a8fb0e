// The RAM formula over profiles across the form's range, and the four
// extended-precision operations it is made of.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "calc/ram_formula.h"
#include "console/extended_float.h"

namespace {

using quobex::ExtendedFloat;
using quobex::ServerProfile;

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
    benchmark::DoNotOptimize(requirement);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("goal 100 ns");
}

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
    const ExtendedFloat result = operation(left[i % 4], right[(i / 4) % 4]);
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
void BM_ExtendedToDoubleAndBack(benchmark::State& state) {
  binaryOperation(state, [](const ExtendedFloat& a, const ExtendedFloat& b) {
    return ExtendedFloat::fromDouble((a * b).toDouble());
  });
}

}  // namespace

BENCHMARK(BM_ComputeRamRequirement);
BENCHMARK(BM_ExtendedAdd);
BENCHMARK(BM_ExtendedMultiply);
BENCHMARK(BM_ExtendedDivide);
BENCHMARK(BM_ExtendedToDoubleAndBack);
