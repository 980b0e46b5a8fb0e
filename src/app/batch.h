// A batch of profiles: a CSV whose header row names any of the seven
// parameters, one profile per row. It is read as it comes, block by block.
// Every data row gives one output row, in order: the columns the header
// names that are not parameters copied through as they were, the profile
// and its answer, and an `error` column saying why a bad row has no answer
// (its message goes to the messages too). The answer columns of an earlier
// output are read back and worked out again, so an output can be fed back in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/answer_output.h"
#include "app/budget.h"
#include "app/csv_line.h"

namespace quobex {

struct BatchOptions {
  bool json = false;             // JSON Lines, one object a row, in place of CSV
  bool explain = false;          // the nine terms of each answer
  std::optional<int> mostField;  // --most: the field whose largest value is found
  std::optional<Budget> within;  // --within: for a batch without a `within` column
};

// Takes one message line (ended by a line feed). When it is called, the rows
// before the message, its own row included, are at the end of the rows
// handed to `feed` and `finish`: they go out first, so that a merged stream
// keeps the order.
using BatchMessage = std::function<void(std::string_view message)>;

// A field as it was written where that is good CSV, else its text quoted.
void appendCsvField(std::string& out, const CsvField& field);

class BatchProcessor {
 public:
  // `source` names the input in the messages ("standard input", a file name).
  BatchProcessor(std::string_view source, BatchOptions options = {});

  // Takes every complete line of `bytes`, appending output rows to `rows`;
  // a line not yet ended is kept for the next call, up to kMaxLineLength
  // bytes.
  void feed(std::string_view bytes, std::string& rows, const BatchMessage& message);
  // The input ended: the line still kept, if any, and a batch without a
  // header row.
  void finish(std::string& rows, const BatchMessage& message);

  // Every row was good, and the header too.
  bool allGood() const { return allGood_; }

  static constexpr std::size_t kMaxLineLength = 4096;

 private:
  enum class ColumnKind : std::uint8_t { Parameter, Within, Recomputed, Copied };
  struct Column {
    ColumnKind kind;
    int field;  // for Parameter
  };
  // What one row holds, kept from row to row so that no row allocates.
  struct Row {
    ServerProfile profile;
    std::array<CsvField, 7> given{};  // the named parameters' fields
    std::array<bool, 7> hasGiven{};
    std::vector<CsvField> copied;
    std::optional<Budget> within;
    CsvField withinGiven;
    std::string where;      // the column of the first thing wrong with it, if any
    std::string cellWhere;  // the same for the error column: the parameter's name
    std::string what;       // the first thing wrong with it; empty: the row is good
  };

  void takeLine(std::string_view line, std::string& rows, const BatchMessage& message);
  void takeHeader(std::string_view line, std::string& rows, const BatchMessage& message);
  bool readPlainRow(std::string_view line);
  bool readRow(std::string_view line);
  bool reachable(int field, unsigned value) const;
  void readParameter(const CsvField& field, int parameter, std::size_t column);
  void noteProblem(std::size_t column, std::string_view text);
  void appendJsonColumns(std::string& rows) const;
  void writeGoodRow(const Answer& answer, std::string& rows) const;
  void writeBadRow(std::string& rows) const;
  void refuseRow(std::string& rows, const BatchMessage& message);
  void refuseHeader(std::size_t column, std::string_view text, const BatchMessage& message);
  void refuseLongLine(std::string& rows, const BatchMessage& message);
  std::string columnText(std::size_t column) const;
  std::string columnName(std::size_t column) const;

  std::string source_;
  BatchOptions options_;
  std::string pending_;
  bool pendingTooLong_ = false;
  long long lineNumber_ = 0;
  bool headerSeen_ = false;
  bool headerGood_ = false;
  std::vector<Column> columns_;
  std::vector<std::string> copiedNames_;  // for JSON: the copied columns' names
  std::array<bool, 7> named_{};
  bool namesWithin_ = false;
  bool plainRowsPossible_ = false;  // no column that readPlainRow leaves to readRow
  std::array<std::vector<std::uint64_t>, 7> reachable_;  // a bit for each value a field reaches
  CsvColumns answerColumns_;
  Row row_;
  bool allGood_ = true;
};

}  // namespace quobex
