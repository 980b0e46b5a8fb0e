// Batches of arbitrary bytes. The first byte chooses the block size the
// input is cut into and the options (JSON Lines, --explain, --most); the
// rows and messages must be the same, in the same order, as for the whole
// input in one block; every message one line without a control character;
// every CSV row as many cells as the header names, every JSON row one
// object; and no more messages than rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/batch.h"
#include "app/csv_line.h"
#include "support/batch_run.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

std::size_t lineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t cellCount(std::string_view line) {
  quobex::CsvLine csv(line);
  std::size_t cells = 0;
  while (csv.hasField()) {
    require(!csv.nextField().unclosed);
    ++cells;
  }
  return cells;
}

void requireMessages(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    require(end != std::string_view::npos);
    for (const char c : text.substr(start, end - start)) {
      require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    start = end + 1;
  }
}

void requireRows(std::string_view text, bool json) {
  std::size_t header = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    require(end != std::string_view::npos);
    const std::string_view row = text.substr(start, end - start);
    if (json) {
      require(row.size() >= 2 && row.front() == '{' && row.back() == '}');
      for (const char c : row) require(static_cast<unsigned char>(c) >= 0x20);
    } else if (start == 0) {
      header = cellCount(row);
    } else {
      require(cellCount(row) == header);
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t blockSize = 1 + data[0] % 32;
  quobex::BatchOptions options;
  options.json = (data[0] & 0x20) != 0;
  options.explain = (data[0] & 0x40) != 0;
  if ((data[0] & 0x80) != 0) {
    options.mostField = data[0] % 7;
    options.within = quobex::readBudget("2 MB").budget;
  }
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto whole = quobex::testing::runBatchInBlocks("fuzz", input, input.size() + 1, options);
  const auto cut = quobex::testing::runBatchInBlocks("fuzz", input, blockSize, options);
  require(cut.merged == whole.merged);
  require(cut.allGood == whole.allGood);
  requireMessages(whole.errors);
  requireRows(whole.output, options.json);
  require(lineCount(whole.errors) <= lineCount(whole.output) + 1);
  return 0;
}
