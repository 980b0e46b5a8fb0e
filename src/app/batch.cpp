#include "app/batch.h"

#include "app/answer_output.h"
#include "app/form.h"
#include "app/form_grid.h"
#include "app/shown_text.h"

namespace quobex {

namespace {

// UTF-8's byte order mark, which some spreadsheets write before the header.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// The next comma-separated value of `line` from `start`; `start` moves past
// its comma, or beyond the end after the last value.
std::string_view nextValue(std::string_view line, std::size_t& start) {
  const std::size_t comma = line.find(',', start);
  const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
  const std::string_view value = line.substr(start, end - start);
  start = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
  return withoutBlanks(value);
}

std::string parameterList() {
  std::string list;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (field > 0) list += ", ";
    list += parameterName(field);
  }
  return list;
}

}  // namespace

BatchProcessor::BatchProcessor(std::string_view source) : source_(shownText(source)) {}

void BatchProcessor::feed(std::string_view bytes, std::string& output, std::string& errors) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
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
      refuseLongLine(errors);
    } else if (pending_.empty()) {
      takeLine(piece, output, errors);
    } else {
      pending_.append(piece);
      takeLine(pending_, output, errors);
    }
    pending_.clear();
    pendingTooLong_ = false;
  }
}

void BatchProcessor::finish(std::string& output, std::string& errors) {
  if (pendingTooLong_) {
    refuseLongLine(errors);
  } else if (!pending_.empty()) {
    takeLine(pending_, output, errors);
  }
  pending_.clear();
  pendingTooLong_ = false;
  if (!headerSeen_) {
    allGood_ = false;
    errors +=
        "quobex: " + source_ + ": no header row naming the parameters (" + parameterList() + ")\n";
  }
}

void BatchProcessor::refuse(std::string& errors, std::size_t column, std::string_view message) {
  allGood_ = false;
  errors += "quobex: " + source_ + ", line " + std::to_string(lineNumber_);
  if (column > 0) {
    errors += ", column " + std::to_string(column);
    if (headerGood_ && column <= columnFields_.size()) {
      errors += " (" + std::string(parameterName(columnFields_[column - 1])) + ")";
    }
  }
  errors += ": ";
  errors += message;
  errors += '\n';
}

// A line too long to be a row; before the header, it was the header, and
// the batch is refused.
void BatchProcessor::refuseLongLine(std::string& errors) {
  ++lineNumber_;
  headerSeen_ = true;
  refuse(errors, 0, "longer than " + std::to_string(kMaxLineLength) + " bytes");
}

void BatchProcessor::takeLine(std::string_view line, std::string& output, std::string& errors) {
  ++lineNumber_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lineNumber_ == 1 && line.starts_with(kByteOrderMark))
    line.remove_prefix(kByteOrderMark.size());
  if (line.empty()) return;  // blank lines hold no profile
  if (!headerSeen_) {
    takeHeader(line, output, errors);
  } else if (headerGood_) {
    takeRow(line, output, errors);
  }
}

void BatchProcessor::takeHeader(std::string_view line, std::string& output, std::string& errors) {
  headerSeen_ = true;
  bool named[kNumberFieldCount] = {};
  std::size_t start = 0;
  for (std::size_t column = 1; start <= line.size(); ++column) {
    const std::string_view name = nextValue(line, start);
    const std::optional<int> field = parameterField(name);
    if (!field) {
      refuse(errors, column,
             quoted(name) + " is not a parameter; the parameters are " + parameterList());
      return;
    }
    if (named[*field]) {
      refuse(errors, column, quoted(name) + " is named twice");
      return;
    }
    named[*field] = true;
    columnFields_.push_back(*field);
  }
  headerGood_ = true;
  output += csvHeader();
}

void BatchProcessor::takeRow(std::string_view line, std::string& output, std::string& errors) {
  ServerProfile profile;
  std::size_t start = 0;
  std::size_t column = 1;
  for (; start <= line.size(); ++column) {
    const std::string_view text = nextValue(line, start);
    if (column > columnFields_.size()) {
      refuse(errors, column, "a value the header does not name");
      return;
    }
    const int field = columnFields_[column - 1];
    const std::optional<long long> number = wholeNumber(text);
    if (!number || !isReachable(field, *number)) {
      refuse(errors, column, readParameterValue(field, text).error);
      return;
    }
    numberFieldValue(profile, field) = static_cast<std::int16_t>(*number);
  }
  if (column <= columnFields_.size()) {
    refuse(errors, column, "a value is missing");
    return;
  }
  appendCsvRow(output, profile, computeRamRequirement(profile));
}

}  // namespace quobex
