// Batches of arbitrary bytes. The first byte chooses the block size the
// input is cut into; the answers and messages must be the same as for the
// whole input in one block, every message one line without a control
// character, and every answer row nine values.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "support/batch_run.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

quobex::testing::BatchRun runBatch(std::string_view input, std::size_t blockSize) {
  return quobex::testing::runBatchInBlocks("fuzz", input, blockSize);
}

void requireLines(std::string_view text, bool answers) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    require(end != std::string_view::npos);
    const std::string_view line = text.substr(start, end - start);
    for (const char c : line) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    if (answers) require(std::count(line.begin(), line.end(), ',') == 8);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t blockSize = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto whole = runBatch(input, input.size() + 1);
  const auto cut = runBatch(input, blockSize);
  require(cut.output == whole.output);
  require(cut.errors == whole.errors);
  require(cut.allGood == whole.allGood);
  requireLines(whole.output, true);
  requireLines(whole.errors, false);
  return 0;
}
