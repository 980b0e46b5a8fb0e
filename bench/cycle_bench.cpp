// The program's logic driven without a terminal: the cycle a user goes
// through again and again, ENTER (the question), "y" (the result) and any key
// (the form drawn again), on an in-memory display. Once with the keys typed
// ahead on a keyboard, once as the bytes of redirected standard input (where
// the screen is presented before every key is read).
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/main_loop.h"
#include "bench/figures.h"

namespace {

using namespace quobex;

// Keys that are always waiting: one ENTER for the customer's name on the
// first pass, then ENTER, "y" and SPACE in turn, for ever.
class CyclingKeys final : public KeySource {
 public:
  explicit CyclingKeys(bool redirected) : redirected_(redirected) {}

  bool isRedirectedInput() const override { return redirected_; }
  bool keyWaiting() override { return true; }
  bool waitForKey() override { return true; }
  std::optional<KeyPair> takeKey() override {
    const std::uint8_t scan = redirected_ ? kRedirectedScan : 0;
    if (!nameAnswered_) {
      nameAnswered_ = true;
      return KeyPair{13, scan};
    }
    const std::uint8_t character = kCycle[next_];
    next_ = (next_ + 1) % kCycle.size();
    return KeyPair{character, scan};
  }
  void discardWaiting() override {}

 private:
  static constexpr std::array<std::uint8_t, 3> kCycle{13, 'y', ' '};
  bool redirected_;
  bool nameAnswered_ = false;
  std::size_t next_ = 0;
};

void enterYesAnyKeyCycles(benchmark::State& state, bool redirected) {
  MemoryDisplay display;
  TextScreen screen{display};
  CyclingKeys keys(redirected);
  KeyReader reader{keys, screen};
  Services services{
      screen, reader,
      [](OutputDestination, const std::string&, const RamRequirement&, const ServerProfile&) {}};
  ProgramState program;
  startProgram(screen, program);
  drawScreen(services, program);
  for (auto _ : state) {
    handleNextKey(services, program);
    benchmark::DoNotOptimize(screen.image());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(redirected ? "the same, a present before every key"
                            : "one ENTER, y, any-key cycle");
}

void BM_EnterYesAnyKeyCycle(benchmark::State& state) { enterYesAnyKeyCycles(state, false); }
void BM_EnterYesAnyKeyCycleRedirected(benchmark::State& state) {
  enterYesAnyKeyCycles(state, true);
}

}  // namespace

BENCHMARK(BM_EnterYesAnyKeyCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterYesAnyKeyCycleRedirected)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench::runWithFigures(
      argc, argv,
      {{"the ENTER / y / any-key cycle", "BM_EnterYesAnyKeyCycle", "", "", 1000, false},
       {"  redirected, the image presented before each key", "BM_EnterYesAnyKeyCycleRedirected", "",
        "", 0, false}});
}
