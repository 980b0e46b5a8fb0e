// A main for the micro-benchmarks: runs them as repetitions interleaved at
// random (the machine is shared, so each figure is the median of its runs),
// then prints each figure beside its reference and its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A benchmark's median time set against a goal: at most `goal` nanoseconds,
// or (ratioGoal) at most `goal` times the reference's.
struct Figure {
  std::string what;
  std::string benchmark;
  std::string reference;  // empty: none
  std::string referenceName;
  double goal = 0;  // 0: none, the figure only shown
  bool ratioGoal = false;
};

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}
  // Keeps and shows the medians only.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> medians;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        const double seconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        medians_[run.run_name.function_name] = seconds * 1e9;
        medians.push_back(run);
      }
    }
    if (!medians.empty()) ConsoleReporter::ReportRuns(medians);
  }
  // Nanoseconds; negative when the benchmark did not run.
  double median(const std::string& name) const {
    const auto found = medians_.find(name);
    return found == medians_.end() ? -1 : found->second;
  }

 private:
  std::map<std::string, double> medians_;
};

inline void printFigures(const MedianReporter& reporter, const std::vector<Figure>& figures) {
  std::printf("== figures (medians), beside their references and goals\n");
  for (const Figure& f : figures) {
    const double value = reporter.median(f.benchmark);
    if (value < 0) continue;
    const bool micro = f.reference.empty() && (f.goal > 0 ? f.goal >= 1000 : value >= 500);
    char shown[160];
    int length = micro ? std::snprintf(shown, sizeof shown, "%8.2f us", value / 1000)
                       : std::snprintf(shown, sizeof shown, "%8.1f ns", value);
    double measured = value;
    if (!f.reference.empty()) {
      const double reference = reporter.median(f.reference);
      std::snprintf(shown + length, sizeof shown - static_cast<std::size_t>(length),
                    "   %s %.1f ns (%.2fx)", f.referenceName.c_str(), reference, value / reference);
      if (f.ratioGoal) measured = value / reference;
    }
    if (f.goal <= 0) {
      std::printf("  %-48s %s\n", f.what.c_str(), shown);
      continue;
    }
    const char* unit = f.ratioGoal ? "x" : micro ? " us" : " ns";
    const double goal = micro && !f.ratioGoal ? f.goal / 1000 : f.goal;
    std::printf("  %-48s %-46s goal <= %g%s  %s\n", f.what.c_str(), shown, goal, unit,
                measured <= f.goal ? "met" : "MISSED");
  }
}

// Unless the command line says otherwise: 9 repetitions of at least 0.05 s,
// interleaved, aggregates only.
inline int runWithFigures(int argc, char** argv, const std::vector<Figure>& figures) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string minimum = "--benchmark_min_time=0.05";
  bool given = false;
  for (int i = 1; i < argc; ++i)
    given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!given) {
    for (std::string* flag : {&repetitions, &interleaving, &aggregates, &minimum}) {
      arguments.push_back(flag->data());
    }
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printFigures(reporter, figures);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
