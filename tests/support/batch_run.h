// A batch fed to the processor in blocks of a chosen size, as a reader
// would hand it over: its rows, its messages, both in the order a merged
// stream gets them, and whether every row was good.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/batch.h"

namespace quobex::testing {

struct BatchRun {
  std::string output;
  std::string errors;
  std::string merged;  // rows and messages as `2>&1` shows them
  bool allGood = false;
};

inline BatchRun runBatchInBlocks(std::string_view source, std::string_view input,
                                 std::size_t blockSize, BatchOptions options = {}) {
  BatchProcessor processor(source, std::move(options));
  BatchRun run;
  std::string rows;
  // Rows go out before each message, as the program writes them.
  const auto writeRows = [&] {
    run.output += rows;
    run.merged += rows;
    rows.clear();
  };
  const BatchMessage message = [&](std::string_view line) {
    writeRows();
    run.errors += line;
    run.merged += line;
  };
  while (!input.empty()) {
    const std::size_t size = std::min(blockSize, input.size());
    processor.feed(input.substr(0, size), rows, message);
    input.remove_prefix(size);
    if (rows.size() > 1000) writeRows();
  }
  processor.finish(rows, message);
  writeRows();
  run.allGood = processor.allGood();
  return run;
}

}  // namespace quobex::testing
