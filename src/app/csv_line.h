// One line of a CSV file, field by field: what lies between the commas as it
// was written, and the value it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quobex {

struct CsvField {
  std::string_view raw;    // between the commas, as written
  std::string_view value;  // without the blanks around it and its double quotes
  bool quoted = false;     // between double quotes; a doubled quote inside is one
  bool unclosed = false;   // a double quote opened and never closed
};

// The value with each doubled quote inside a quoted field taken as one.
std::string csvValueText(const CsvField& field);

// The raw text is a CSV field as it should be written: quoted whole, or
// holding no double quote.
bool isWellFormed(const CsvField& field);

class CsvLine {
 public:
  explicit CsvLine(std::string_view line) : line_(line) {}

  // Whether a field is left: a line of n commas holds n + 1 fields, the
  // empty line one.
  bool hasField() const { return next_ <= line_.size(); }
  // The next field. A quoted field runs to its closing quote, commas inside
  // it included; an unclosed one runs to the end of the line.
  CsvField nextField();

 private:
  std::string_view line_;
  std::size_t next_ = 0;
};

}  // namespace quobex
