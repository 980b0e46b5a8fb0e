// A batch fed to the processor in blocks of a chosen size, as a reader
// would hand it over: what it answered, what it refused, and whether every
// row was good.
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
  bool allGood = false;
};

inline BatchRun runBatchInBlocks(std::string_view source, std::string_view input,
                                 std::size_t blockSize) {
  BatchProcessor processor(source);
  BatchRun run;
  while (!input.empty()) {
    const std::size_t size = std::min(blockSize, input.size());
    processor.feed(input.substr(0, size), run.output, run.errors);
    input.remove_prefix(size);
  }
  processor.finish(run.output, run.errors);
  run.allGood = processor.allGood();
  return run;
}

}  // namespace quobex::testing
