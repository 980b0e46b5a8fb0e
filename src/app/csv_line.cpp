/*
 * Cuts one line of CSV into fields from left to right, each call of nextField going on after the
 * comma where the last one stopped. csvValueText then undoes the doubled quotes in a field's
 * value, and isWellFormed judges its quoting.
 */
#include "app/csv_line.h"

#include "app/form_grid.h"

namespace quobex {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Of two quotes in a row one is kept: the quoted value a""b becomes a"b.
std::string csvValueText(const CsvField& field) {
  if (!field.quoted) return std::string(field.value);
  std::string text;
  text.reserve(field.value.size());
  for (std::size_t i = 0; i < field.value.size(); ++i) {
    text += field.value[i];
    if (field.value[i] == '"' && i + 1 < field.value.size() && field.value[i + 1] == '"') ++i;
  }
  return text;
}

bool isWellFormed(const CsvField& field) {
  if (field.unclosed) return false;
  return field.quoted || field.raw.find('"') == std::string_view::npos;
}

CsvField CsvLine::nextField() {
  const std::size_t start = next_;
  const std::size_t size = line_.size();
  std::size_t at = start;
  while (at < size && isBlank(line_[at])) ++at;
  CsvField field;
  if (at < size && line_[at] == '"') {
    const std::size_t open = at + 1;
    std::size_t close = open;
    for (;;) {
      while (close < size && line_[close] != '"') ++close;
      if (close + 1 < size && line_[close + 1] == '"') {
        close += 2;
        continue;
      }
      break;
    }
    field.quoted = true;
    if (close >= size) {
      field.unclosed = true;
      field.raw = line_.substr(start);
      field.value = line_.substr(open);
      // One past the end marks the line as used up. A line ending in a comma leaves next_ at size
      // instead, so one more empty field follows.
      next_ = size + 1;
      return field;
    }
    field.value = line_.substr(open, close - open);
    at = close + 1;
    while (at < size && line_[at] != ',') ++at;
    // Anything but blanks between the closing quote and the comma makes the
    // whole field a value that is not quoted.
    for (std::size_t i = close + 1; i < at; ++i) {
      // The field "ab"c ends here as unquoted, its value still holding both quotes, and
      // isWellFormed then refuses it for the quote in raw.
      if (!isBlank(line_[i])) {
        field.quoted = false;
        field.value = withoutBlanks(line_.substr(start, at - start));
        break;
      }
    }
  } else {
    while (at < size && line_[at] != ',') ++at;
    field.value = withoutBlanks(line_.substr(start, at - start));
  }
  field.raw = line_.substr(start, at - start);
  next_ = at + 1;
  return field;
}

}  // namespace quobex
