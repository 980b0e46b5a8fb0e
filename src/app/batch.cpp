/*
 * Cuts CSV bytes, arriving in blocks of any size, into lines, takes the first line that isn't
 * empty as the header, and turns the later ones into output rows. feed and finish share pending_,
 * the start of a line whose end has not come, and hand whole lines to takeLine. There readPlainRow
 * tries the quick way and readRow does the full reading; both fill row_, from which the row
 * writers work. After a refused header the remaining lines are counted but give no output. All the
 * input goes through feed first, then finish is called once.
 */
#include "app/batch.h"

#include "app/digit_run.h"
#include "app/form.h"
#include "app/form_grid.h"
#include "app/shown_text.h"

namespace quobex {

namespace {

// UTF-8's byte order mark, which some spreadsheets write before the header.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kWithinColumn = "within";

// Exact match only: a name in another case is not taken for an answer column here.
bool isAnswerColumn(std::string_view name) {
  for (int column = 0; column < kAnswerColumnCount; ++column) {
    if (answerColumnName(column) == name) return true;
  }
  return false;
}

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The parameter a column name is all but: the same in another case, or the
// beginning of one, three letters or more ("user", "Drive", "entr"). Such a
// column is refused rather than copied, which would leave the parameter at
// its start value unseen.
std::optional<int> parameterLookedLike(std::string_view name) {
  for (int field = 0; field < kNumberFieldCount; ++field) {
    const std::string_view parameter = parameterName(field);
    // A name of one or two letters counts only when it is as long as the parameter itself, so
    // short headings of the user's own, and an empty one, are not refused.
    if (name.size() > parameter.size() || (name.size() < 3 && name.size() < parameter.size())) {
      continue;
    }
    bool alike = true;
    for (std::size_t i = 0; i < name.size() && alike; ++i) {
      // Only the given name is lowered, so the match relies on parameter names spelt in lower
      // case.
      alike = lowerCase(name[i]) == parameter[i];
    }
    if (alike) return field;
  }
  return std::nullopt;
}

// A parameter's value written the plain way: one to five digits.
std::optional<int> plainDigits(const CsvField& field) {
  const std::string_view value = field.value;
  if (field.quoted || value.empty() || value.size() > 5) return std::nullopt;
  int number = 0;
  for (const char c : value) {
    // A character below '0' wraps round to a huge unsigned number, so the one test against 9
    // catches both sides: a comma gives 44 - 48, far above 9.
    const unsigned digit = static_cast<unsigned char>(c) - '0';
    if (digit > 9) return std::nullopt;
    number = number * 10 + static_cast<int>(digit);
  }
  return number;
}

}  // namespace

// Builds one bitmap per parameter so that a row's value can be checked without searching the list.
// The last value is taken as the largest and sets the size; value 130 is bit 2 of word 2. Negative
// values get no bit, which leaves them to the full reading.
BatchProcessor::BatchProcessor(std::string_view source, BatchOptions options)
    : source_(shownText(source)), options_(std::move(options)) {
  for (int field = 0; field < kNumberFieldCount; ++field) {
    const auto values = reachableValues(field);
    std::vector<std::uint64_t>& bits = reachable_[field];
    bits.assign(static_cast<std::size_t>(values.back()) / 64 + 1, 0);
    for (const std::int16_t value : values) {
      if (value >= 0) bits[value / 64] |= std::uint64_t{1} << (value % 64);
    }
  }
}

// The size test comes first because a five-digit value can lie beyond the bitmap's end; such a
// value counts as not reachable.
bool BatchProcessor::reachable(int field, unsigned value) const {
  const std::vector<std::uint64_t>& bits = reachable_[field];
  return value / 64 < bits.size() && ((bits[value / 64] >> (value % 64)) & 1) != 0;
}

// A line lying whole within one block is read in place; only one that spans blocks is gathered in
// pending_. The length limit counts everything before the line feed, a carriage return included.
void BatchProcessor::feed(std::string_view bytes, std::string& rows, const BatchMessage& message) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      // With 4000 bytes kept, 97 more would make 4097, so the line is marked instead of stored.
      // The mark holds until the line feed comes, and pending_ never grows past the limit however
      // long the line runs on.
      if (pending_.size() + bytes.size() > kMaxLineLength) {
        pendingTooLong_ = true;
      } else {
        pending_.append(bytes);
      }
      return;
    }
    const std::string_view piece = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (pendingTooLong_ || pending_.size() + piece.size() > kMaxLineLength) {
      refuseLongLine(rows, message);
    } else if (pending_.empty()) {
      takeLine(piece, rows, message);
    } else {
      pending_.append(piece);
      takeLine(pending_, rows, message);
    }
    // Cleared only after takeLine is done, since the line it was handed may be a view of pending_
    // itself.
    pending_.clear();
    pendingTooLong_ = false;
  }
}

// Takes a last line that has no line feed. The missing header is reported only when nothing but
// blank lines came, because a refused header has already set headerSeen_ and had its own message.
void BatchProcessor::finish(std::string& rows, const BatchMessage& message) {
  if (pendingTooLong_) {
    refuseLongLine(rows, message);
  } else if (!pending_.empty()) {
    takeLine(pending_, rows, message);
  }
  pending_.clear();
  pendingTooLong_ = false;
  if (!headerSeen_) {
    allGood_ = false;
    message("quobex: " + source_ + ": no header row naming the parameters (" + parameterList() +
            ")\n");
  }
}

// Columns count from one here, and zero stands for the whole row and gives no text. Names are
// added only once the header is accepted.
std::string BatchProcessor::columnText(std::size_t column) const {
  if (column == 0) return {};
  std::string text = "column " + std::to_string(column);
  if (headerGood_ && column <= columns_.size()) {
    const Column& named = columns_[column - 1];
    if (named.kind == ColumnKind::Parameter) {
      text += " (" + std::string(parameterName(named.field)) + ")";
    } else if (named.kind == ColumnKind::Within) {
      text += " (" + std::string(kWithinColumn) + ")";
    }
  }
  return text;
}

// A column in the error column: by the name of the parameter (or within) it
// holds, which stays the same when the output is read back, else by its
// number.
std::string BatchProcessor::columnName(std::size_t column) const {
  if (column == 0) return {};
  if (column <= columns_.size()) {
    const Column& named = columns_[column - 1];
    if (named.kind == ColumnKind::Parameter) return std::string(parameterName(named.field));
    if (named.kind == ColumnKind::Within) return std::string(kWithinColumn);
  }
  return "column " + std::to_string(column);
}

// The first problem in a row wins: a filled row_.what marks the row as bad, and later calls change
// nothing. Callers can therefore report without checking, but row_.what has to be emptied before
// each full reading.
void BatchProcessor::noteProblem(std::size_t column, std::string_view text) {
  if (!row_.what.empty()) return;
  row_.where = columnText(column);
  row_.cellWhere = columnName(column);
  row_.what = text;
}

// headerGood_ stays false after this, so takeLine drops every later line, and no header row is
// written.
void BatchProcessor::refuseHeader(std::size_t column, std::string_view text,
                                  const BatchMessage& message) {
  allGood_ = false;
  std::string line = "quobex: " + source_ + ", line " + std::to_string(lineNumber_);
  if (column > 0) line += ", column " + std::to_string(column);
  line += ": ";
  line += text;
  line += '\n';
  message(line);
}

// A line too long to be a row gives a row that holds nothing; before the
// header, it was the header, and the batch is refused.
void BatchProcessor::refuseLongLine(std::string& rows, const BatchMessage& message) {
  // Such a line never reaches takeLine, so it is counted here to keep later line numbers right.
  ++lineNumber_;
  const std::string text = "longer than " + std::to_string(kMaxLineLength) + " bytes";
  if (!headerSeen_) {
    headerSeen_ = true;
    refuseHeader(0, text, message);
    return;
  }
  if (!headerGood_) return;
  // A fresh row, so that writeBadRow does not show fields left from an earlier one.
  row_ = Row{};
  row_.copied.clear();
  noteProblem(0, text);
  refuseRow(rows, message);
}

void BatchProcessor::takeLine(std::string_view line, std::string& rows,
                              const BatchMessage& message) {
  // Counted before any return, so blank lines and those after a refused header have numbers too.
  ++lineNumber_;
  // Lines ended by CR LF lose the CR here; otherwise it would become part of the last field.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
  }
  if (!headerSeen_) {
    if (!line.empty()) takeHeader(line, rows, message);  // blank lines before it hold nothing
    return;
  }
  if (!headerGood_) return;
  // The plain reading may stop halfway with row_ partly filled; readRow starts by resetting it, so
  // the order matters.
  if (!readPlainRow(line) && !readRow(line)) return refuseRow(rows, message);
  Answer answer{row_.profile, {}, std::nullopt, std::nullopt};
  if (options_.mostField) {
    // Always set at this point: a good row has read its within column, or else readRow copied the
    // option's amount, which takeHeader insisted on. It is a reference because answer.most keeps a
    // view of its text until the row is written.
    const Budget& within = *row_.within;
    const std::optional<std::int16_t> most = mostWithin(row_.profile, *options_.mostField, within);
    if (!most) {
      noteProblem(0, nothingFitsText(row_.profile, *options_.mostField, within));
      return refuseRow(rows, message);
    }
    // Put in before the requirement and the terms are computed, so that both describe the value
    // found.
    numberFieldValue(answer.profile, *options_.mostField) = *most;
    answer.most = MostFound{*options_.mostField, within.text};
  }
  answer.requirement = computeRamRequirement(answer.profile);
  if (options_.explain) answer.terms = computeRamTerms(answer.profile);
  writeGoodRow(answer, rows);
}

// Sorts each column into a kind, and the order of the tests decides: exact parameter, within (only
// with --most), answer column, near miss, and whatever remains is copied. Any refusal returns
// before headerGood_ is set, so a half-built columns_ is not used for rows.
void BatchProcessor::takeHeader(std::string_view line, std::string& rows,
                                const BatchMessage& message) {
  headerSeen_ = true;
  CsvLine csv(line);
  std::string copiedHeader;
  for (std::size_t column = 1; csv.hasField(); ++column) {
    const CsvField field = csv.nextField();
    const std::string name = csvValueText(field);
    if (field.unclosed) return refuseHeader(column, "a double quote that is not closed", message);
    if (const std::optional<int> parameter = parameterField(name)) {
      if (named_[*parameter])
        return refuseHeader(column, quoted(name) + " is named twice", message);
      named_[*parameter] = true;
      columns_.push_back({ColumnKind::Parameter, *parameter});
    } else if (name == kWithinColumn && options_.mostField) {
      if (namesWithin_) return refuseHeader(column, quoted(name) + " is named twice", message);
      namesWithin_ = true;
      columns_.push_back({ColumnKind::Within, 0});
    } else if (isAnswerColumn(name)) {
      // Old answers are left out of the copied columns, since fresh ones are written after them.
      columns_.push_back({ColumnKind::Recomputed, 0});
    } else if (const std::optional<int> alike = parameterLookedLike(name)) {
      return refuseHeader(column,
                          quoted(name) + " is not a parameter but looks like " +
                              quoted(parameterName(*alike)) + "; the parameters are " +
                              parameterList(),
                          message);
    } else {
      columns_.push_back({ColumnKind::Copied, 0});
      copiedNames_.push_back(name);
      appendCsvField(copiedHeader, field);
      // Each copied name ends with a comma, so the answer's column names can follow directly.
      copiedHeader += ',';
    }
  }
  // A within column alone is enough, as every parameter then has its start value or is the one
  // sought.
  bool namesParameter = namesWithin_;
  for (const bool named : named_) namesParameter = namesParameter || named;
  if (!namesParameter) {
    return refuseHeader(0, "the header names none of the parameters (" + parameterList() + ")",
                        message);
  }
  if (options_.mostField && !namesWithin_ && !options_.within) {
    return refuseHeader(0, "--most needs the amount: a within column, or --within", message);
  }
  headerGood_ = true;
  // The plain reading does not fill row_.within, which --most needs.
  plainRowsPossible_ = !options_.mostField;
  answerColumns_ = {options_.mostField.has_value(), options_.explain};
  if (!options_.json) rows += copiedHeader + csvColumnNames(answerColumns_) + ",error\n";
}

// The field is kept before anything else, even when the row is already bad, because writeBadRow
// shows what was given. The parameter sought by --most is not read, as its value will be replaced.
// Digits on the grid are stored directly; all else goes through readParameterValue, which supplies
// the value or the error.
void BatchProcessor::readParameter(const CsvField& field, int parameter, std::size_t column) {
  row_.given[parameter] = field;
  row_.hasGiven[parameter] = true;
  if (!row_.what.empty() || parameter == options_.mostField) return;
  if (const std::optional<int> plain = plainDigits(field);
      plain && reachable(parameter, static_cast<unsigned>(*plain))) {
    numberFieldValue(row_.profile, parameter) = static_cast<std::int16_t>(*plain);
    return;
  }
  const std::string text = csvValueText(field);
  const ParameterValue read = readParameterValue(parameter, withoutBlanks(text));
  if (!read.error.empty()) return noteProblem(column, read.error);
  numberFieldValue(row_.profile, parameter) = read.value;
}

// The row as most are written: numbers of one to five digits on the grid,
// copied values without quotes, nothing else. False, with row_ to be read
// again by readRow, for any other row.
bool BatchProcessor::readPlainRow(std::string_view line) {
  if (!plainRowsPossible_) return false;
  row_.profile = ServerProfile{};
  row_.copied.clear();
  const char* at = line.data();
  const char* const end = at + line.size();
  const std::size_t count = columns_.size();
  for (std::size_t column = 0; column < count; ++column) {
    const Column& named = columns_[column];
    const char* const start = at;
    if (named.kind == ColumnKind::Parameter) {
      const DigitRun run = digitRunAt(at, end);
      // A blank line fails here at the latest, because without --most an accepted header names at
      // least one parameter.
      if (run.length == 0 || run.length > 5 || !reachable(named.field, run.value)) return false;
      at += run.length;
      numberFieldValue(row_.profile, named.field) = static_cast<std::int16_t>(run.value);
    } else {
      while (at < end && *at != ',' && *at != '"') ++at;
      // A quoted value may hold commas, so only readRow can tell where it ends.
      if (at < end && *at == '"') return false;
      if (named.kind == ColumnKind::Copied) {
        CsvField field;
        field.raw = std::string_view(start, static_cast<std::size_t>(at - start));
        field.value = withoutBlanks(field.raw);
        row_.copied.push_back(field);
      }
    }
    if (column + 1 < count) {
      if (at == end || *at != ',') return false;
      ++at;
    }
  }
  // Anything left over means too many values: with two columns, "5,abc,9" stops at the second
  // comma and goes to readRow for its message.
  return at == end;
}

// Reads the row's fields into row_; false when something in it is wrong.
bool BatchProcessor::readRow(std::string_view line) {
  // Everything is reset, since row_ still holds the previous row or a plain reading that gave up.
  row_.profile = ServerProfile{};
  row_.hasGiven = {};
  row_.copied.clear();
  row_.within.reset();
  row_.withinGiven = CsvField{};
  row_.what.clear();
  row_.where.clear();
  row_.cellWhere.clear();
  if (line.empty()) {
    noteProblem(0, "a blank line");
    return false;
  }
  CsvLine csv(line);
  std::size_t column = 0;
  for (; csv.hasField(); ++column) {
    const CsvField field = csv.nextField();
    if (column >= columns_.size()) {
      noteProblem(column + 1, "a value the header does not name");
      // Leaving here keeps column equal to the header's count, so the check for a missing value
      // below stays quiet.
      break;
    }
    // Reading goes on after this, so that the bad row still shows its fields.
    if (field.unclosed) noteProblem(column + 1, "a double quote that is not closed");
    const Column& named = columns_[column];
    switch (named.kind) {
      case ColumnKind::Parameter:
        readParameter(field, named.field, column + 1);
        break;
      case ColumnKind::Within: {
        row_.withinGiven = field;
        if (!row_.what.empty()) break;
        BudgetReading read = readBudget(csvValueText(field));
        if (!read.error.empty()) {
          noteProblem(column + 1, read.error);
        } else {
          row_.within = std::move(read.budget);
        }
        break;
      }
      case ColumnKind::Copied:
        row_.copied.push_back(field);
        break;
      case ColumnKind::Recomputed:
        break;
    }
  }
  // With three columns and two values, column is 2 here and the message names column 3, the first
  // one missing.
  if (column < columns_.size()) noteProblem(column + 1, "a value is missing");
  if (options_.mostField && !namesWithin_) row_.within = options_.within;
  return row_.what.empty();
}

void BatchProcessor::refuseRow(std::string& rows, const BatchMessage& message) {
  allGood_ = false;
  // The row goes out before its message, the order BatchMessage promises.
  writeBadRow(rows);
  std::string line = "quobex: " + source_ + ", line " + std::to_string(lineNumber_);
  if (!row_.where.empty()) line += ", " + row_.where;
  line += ": " + row_.what + "\n";
  message(line);
}

}  // namespace quobex
