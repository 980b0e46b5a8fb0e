// The program's logic driven without a terminal: the cycle a user goes
// through again and again, ENTER (the question), "y" (the result) and any key
// (the form drawn again), on an in-memory display.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <optional>

#include "app/main_loop.h"

namespace {

using namespace quobex;

// A keyboard on which keys are always waiting: one ENTER for the customer's
// name on the first pass, then ENTER, "y" and SPACE in turn, for ever.
class CyclingKeys final : public KeySource {
 public:
  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override { return true; }
  bool waitForKey() override { return true; }
  std::optional<KeyPair> takeKey() override {
    if (!nameAnswered_) {
      nameAnswered_ = true;
      return KeyPair{13, 0};
    }
    const KeyPair key = kCycle[next_];
    next_ = (next_ + 1) % kCycle.size();
    return key;
  }
  void discardWaiting() override {}

 private:
  static constexpr std::array<KeyPair, 3> kCycle{{{13, 0}, {'y', 0}, {' ', 0}}};
  bool nameAnswered_ = false;
  std::size_t next_ = 0;
};

void BM_EnterYesAnyKeyCycle(benchmark::State& state) {
  MemoryDisplay display;
  TextScreen screen{display};
  CyclingKeys keys;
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
  state.SetLabel("one ENTER, y, any-key cycle; goal 2 us");
}

}  // namespace

BENCHMARK(BM_EnterYesAnyKeyCycle)->Unit(benchmark::kMicrosecond);
