// A batch of profiles: a CSV whose header row names any of the seven
// parameters, one profile per row. It is read as it comes, block by block,
// and each good row gives one CSV row of the profile and its answer; a bad
// row gives one message naming its line and column, and the rows after it
// are still answered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quobex {

class BatchProcessor {
 public:
  // `source` names the input in the messages ("standard input", a file name).
  explicit BatchProcessor(std::string_view source);

  // Takes every complete line of `bytes`, appending answers to `output` and
  // messages (one line each) to `errors`; a line not yet ended is kept for
  // the next call, up to kMaxLineLength bytes.
  void feed(std::string_view bytes, std::string& output, std::string& errors);
  // The input ended: the line still kept, if any, and a batch without a
  // header row.
  void finish(std::string& output, std::string& errors);

  // Every row was good, and the header too.
  bool allGood() const { return allGood_; }

  static constexpr std::size_t kMaxLineLength = 4096;

 private:
  void takeLine(std::string_view line, std::string& output, std::string& errors);
  void takeHeader(std::string_view line, std::string& output, std::string& errors);
  void takeRow(std::string_view line, std::string& output, std::string& errors);
  void refuse(std::string& errors, std::size_t column, std::string_view message);
  void refuseLongLine(std::string& errors);

  std::string source_;
  std::string pending_;
  bool pendingTooLong_ = false;
  long long lineNumber_ = 0;
  bool headerSeen_ = false;
  bool headerGood_ = false;
  std::vector<int> columnFields_;  // the field each column holds
  bool allGood_ = true;
};

}  // namespace quobex
