// How many profiles a batch answers per second on one core, beside a plain
// loop that only calls the formula for the same profiles and a plain pass
// that writes the same answer rows straight from the profiles (no reading,
// no checks); then the same batch through the program, from a file to
// /dev/null; each without and with --explain.
//
//   batch_throughput PATH-TO-QUOBEX
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/answer_output.h"
#include "app/batch.h"
#include "app/form.h"
#include "app/form_grid.h"
#include "calc/ram_formula.h"

namespace {

using namespace quobex;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kProfiles = 1'000'000;
constexpr double kGoal = 2'900'000;
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr int kRounds = 3;

// Profiles spread over the whole grid of every field, the same every run.
std::vector<ServerProfile> spreadProfiles() {
  std::vector<ServerProfile> profiles(kProfiles);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (ServerProfile& profile : profiles) {
    for (int field = 0; field < kNumberFieldCount; ++field) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      const auto values = reachableValues(field);
      numberFieldValue(profile, field) = values[(state >> 33) % values.size()];
    }
  }
  return profiles;
}

std::string batchInput(const std::vector<ServerProfile>& profiles) {
  std::string csv = "users,workstations,cards,drive,nos,cache,entries\n";
  for (const ServerProfile& profile : profiles) {
    for (int field = 0; field < kNumberFieldCount; ++field) {
      if (field > 0) csv += ',';
      csv += std::to_string(numberFieldValue(profile, field));
    }
    csv += '\n';
  }
  return csv;
}

double seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double plainLoop(const std::vector<ServerProfile>& profiles, double& checksum) {
  const auto start = Clock::now();
  for (const ServerProfile& profile : profiles)
    checksum += computeRamRequirement(profile).kilobytes;
  return profiles.size() / seconds(start);
}

// The rows a batch writes, made straight from the profiles: the floor a
// batch that also reads and checks its input can come near.
double plainPass(const std::vector<ServerProfile>& profiles, std::size_t& outputBytes) {
  const auto start = Clock::now();
  std::string output;
  output.reserve(2 * kBlockSize);
  const CsvColumns columns;
  output += csvColumnNames(columns) + ",error\n";
  for (const ServerProfile& profile : profiles) {
    appendCsvCells(output, answerFor(profile, false), columns);
    output += ",\n";
    if (output.size() >= kBlockSize) {
      outputBytes += output.size();
      output.clear();
    }
  }
  outputBytes += output.size();
  return profiles.size() / seconds(start);
}

// The batch as the program runs it: 64 KiB blocks in, the answers collected
// and handed on (here dropped) once they pass 64 KiB.
double inProcessBatch(const std::string& input, bool explain, std::size_t& outputBytes) {
  const auto start = Clock::now();
  BatchOptions options;
  options.explain = explain;
  BatchProcessor processor("bench", options);
  std::string output;
  std::string errors;
  const BatchMessage message = [&errors](std::string_view line) { errors += line; };
  for (std::size_t at = 0; at < input.size(); at += kBlockSize) {
    processor.feed(std::string_view(input).substr(at, kBlockSize), output, message);
    if (output.size() >= kBlockSize) {
      outputBytes += output.size();
      output.clear();
    }
  }
  processor.finish(output, message);
  outputBytes += output.size();
  if (!processor.allGood()) std::fprintf(stderr, "bench: bad rows: %s", errors.c_str());
  return kProfiles / seconds(start);
}

double programBatch(const char* program, const std::string& path, bool explain) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(126);
    if (explain) {
      execl(program, program, "--batch", path.c_str(), "--explain", static_cast<char*>(nullptr));
    } else {
      execl(program, program, "--batch", path.c_str(), static_cast<char*>(nullptr));
    }
    std::_Exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double rate = kProfiles / seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? rate : 0;
}

void report(const char* what, double value, bool withGoal) {
  std::printf("%-44s %10.0f profiles/s", what, value);
  if (withGoal) std::printf("   goal >= %-8.0f %s", kGoal, value >= kGoal ? "met" : "MISSED");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PATH-TO-QUOBEX\n", argv[0]);
    return 2;
  }
  const std::vector<ServerProfile> profiles = spreadProfiles();
  const std::string input = batchInput(profiles);
  char path[] = "/tmp/quobex-batch-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  std::ofstream(path, std::ios::binary) << input;
  double checksum = 0;
  std::size_t plainBytes = 0, batchBytes = 0, explainedBytes = 0;
  // The best of a few rounds, taken in turn, so that other work on the
  // machine weighs as little as possible and alike on all of them.
  double plain = 0, pass = 0, batch = 0, explained = 0, program = 0, programExplained = 0;
  for (int round = 0; round < kRounds; ++round) {
    plainBytes = batchBytes = explainedBytes = 0;
    plain = std::max(plain, plainLoop(profiles, checksum));
    pass = std::max(pass, plainPass(profiles, plainBytes));
    batch = std::max(batch, inProcessBatch(input, false, batchBytes));
    explained = std::max(explained, inProcessBatch(input, true, explainedBytes));
    program = std::max(program, programBatch(argv[1], path, false));
    programExplained = std::max(programExplained, programBatch(argv[1], path, true));
  }
  unlink(path);
  std::printf("Batches of %zu profiles spread over the grid, one core, best of %d\n", kProfiles,
              kRounds);
  report("plain loop calling the formula", plain, false);
  report("plain pass writing the same rows", pass, false);
  report("batch, CSV in and out (in process)", batch, true);
  std::printf("%-44s %10.2f\n", "ratio batch / plain pass", batch / pass);
  report("batch with --explain (in process)", explained, false);
  report("quobex --batch FILE > /dev/null", program, true);
  std::printf("%-44s %10.2f\n", "ratio program / plain pass", program / pass);
  report("quobex --batch FILE --explain > /dev/null", programExplained, false);
  std::printf("(checksum %.3f; %zu bytes of answers, %zu with the terms%s)\n", checksum, batchBytes,
              explainedBytes, batchBytes == plainBytes ? "" : "; NOT the plain pass's");
  return 0;
}
