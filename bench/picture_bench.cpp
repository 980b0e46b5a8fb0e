// Cost of writing numbers through the program's pictures, next to the C
// library's fixed-point formatting of the same values: the picture read each
// time and the text returned as a string (as the command line and the report
// use it), and the picture read once with the field's text kept in place (as
// the form and the result lines use it).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/figures.h"
#include "console/picture.h"

namespace {

// Requirements in megabytes and kilobytes over the range the form reaches.
constexpr std::array<double, 8> kMegabytes{0.7435880021119118,
                                           0.7635880021119118,
                                           8.822868048252761,
                                           0.336356000430882,
                                           0.34864400101453066,
                                           1.0,
                                           8.8225,
                                           0.0625};
// 8822.5 and 762.5 are exact in binary and lie halfway between two integers, so a picture without
// decimals meets true ties here; 0.0625 does the same above for three decimals.
constexpr std::array<double, 8> kKilobytes{743.5880021119118,
                                           763.5880021119118,
                                           8822.868048252762,
                                           336.356000430882,
                                           348.64400101453066,
                                           1000.0,
                                           8822.5,
                                           762.5};
// One to five digits, so the field is tried both nearly empty and full; the largest, 25344, still
// fits 16 bits.
constexpr std::array<std::int16_t, 8> kFormValues{8, 999, 80, 384, 4096, 4992, 25344, 1};

// Number and count are deduced from the table, so one loop serves the doubles and the 16-bit
// integers. The string is made and destroyed within each iteration, and both are part of the time.
template <typename Number, std::size_t count>
void formatEachTime(benchmark::State& state, std::string_view picture,
                    const std::array<Number, count>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = quobex::formatWithPicture(picture, values[i++ % values.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

// The picture is read once, before the timed loop; only the field it yields is used inside. The
// gap between this and formatEachTime is therefore the cost of reading the picture and returning a
// string.
template <typename Number, std::size_t count>
void fieldOfAPictureReadOnce(benchmark::State& state, std::string_view picture,
                             const std::array<Number, count>& values) {
  const quobex::PictureReading reading = quobex::readPicture(picture);
  std::size_t i = 0;
  for (auto _ : state) {
    quobex::FieldText text = quobex::fieldText(reading.field, values[i++ % values.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PictureMegabytes(benchmark::State& state) { formatEachTime(state, "##.###", kMegabytes); }
void BM_PictureKilobytes(benchmark::State& state) { formatEachTime(state, "#####", kKilobytes); }
void BM_PictureFormInteger(benchmark::State& state) {
  formatEachTime(state, "[ ##### ]", kFormValues);
}
void BM_PictureFieldMegabytes(benchmark::State& state) {
  fieldOfAPictureReadOnce(state, "##.###", kMegabytes);
}
void BM_PictureFieldFormInteger(benchmark::State& state) {
  fieldOfAPictureReadOnce(state, "[ ##### ]", kFormValues);
}

// Times the step from a double to its decimal digits alone, with no picture involved.
void BM_DecimalDigits(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    quobex::DecimalDigits digits = quobex::toDecimalDigits(kKilobytes[i++ % kKilobytes.size()]);
    benchmark::DoNotOptimize(digits);
  }
  state.SetItemsProcessed(state.iterations());
}

// The buffer is reused and the length ignored, so this is the formatting alone, without the cost
// of a string. The picture figures in main are set against this leaner variant.
void BM_SnprintfThreeDecimals(benchmark::State& state) {
  std::size_t i = 0;
  char text[32];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "%.3f", kMegabytes[i++ % kMegabytes.size()]);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}

// Ends with a std::string as formatWithPicture does, for a comparison on equal terms.
void BM_SnprintfThreeDecimalsToString(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%.3f", kMegabytes[i++ % kMegabytes.size()]);
    // snprintf returns the length without the closing null: 0.7435880021119118 becomes "0.744",
    // length 5.
    std::string result(text, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Each is registered under its function's name, which is the key main uses to look up the medians.
// Those that main does not list still appear in the reporter's table.
BENCHMARK(BM_PictureMegabytes);
BENCHMARK(BM_PictureKilobytes);
BENCHMARK(BM_PictureFormInteger);
BENCHMARK(BM_PictureFieldMegabytes);
BENCHMARK(BM_PictureFieldFormInteger);
BENCHMARK(BM_DecimalDigits);
BENCHMARK(BM_SnprintfThreeDecimals);
BENCHMARK(BM_SnprintfThreeDecimalsToString);

// With the last field true the goal is a ratio: 0.5 asks for at most half the reference's median,
// so 100 ns for snprintf allows 50 ns. The ##### row is also measured against %.3f of the
// megabytes, not against a format without decimals.
int main(int argc, char** argv) {
  return bench::runWithFigures(
      argc, argv,
      {{"a numeric picture: ##.### to a string", "BM_PictureMegabytes", "BM_SnprintfThreeDecimals",
        "snprintf %.3f", 0.5, true},
       {"  ##### to a string", "BM_PictureKilobytes", "BM_SnprintfThreeDecimals", "snprintf %.3f",
        0.5, true},
       {"  ##.### read once, the field in place", "BM_PictureFieldMegabytes",
        "BM_SnprintfThreeDecimals", "snprintf %.3f", 0.5, true}});
}
