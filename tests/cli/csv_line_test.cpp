// CSV lines field by field: what lies between the commas, the value without
// its blanks and quotes, commas and doubled quotes inside quotes.
#include "app/csv_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quobex {
namespace {

struct Field {
  std::string raw;
  std::string value;
  bool unclosed = false;
  friend bool operator==(const Field&, const Field&) = default;
};

std::ostream& operator<<(std::ostream& out, const Field& field) {
  return out << "[" << field.raw << "|" << field.value << (field.unclosed ? "|unclosed" : "")
             << "]";
}

std::vector<Field> fieldsOf(std::string_view line) {
  CsvLine csv(line);
  std::vector<Field> fields;
  while (csv.hasField()) {
    const CsvField field = csv.nextField();
    fields.push_back({std::string(field.raw), csvValueText(field), field.unclosed});
  }
  return fields;
}

TEST(CsvLine, FieldsAsWrittenAndTheirValues) {
  struct Case {
    std::string_view line;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"", {{"", ""}}},
      {"a", {{"a", "a"}}},
      {"a,b", {{"a", "a"}, {"b", "b"}}},
      {",", {{"", ""}, {"", ""}}},
      {" 8 ,\t9", {{" 8 ", "8"}, {"\t9", "9"}}},
      {"\"Acme, Inc.\",2", {{"\"Acme, Inc.\"", "Acme, Inc."}, {"2", "2"}}},
      {" \"8\" ,x", {{" \"8\" ", "8"}, {"x", "x"}}},
      {"\"say \"\"hi\"\"\"", {{"\"say \"\"hi\"\"\"", "say \"hi\""}}},
      {"\"\"", {{"\"\"", ""}}},
      {"\" 8 \"", {{"\" 8 \"", " 8 "}}},
      // Text after the closing quote: the field is taken as it stands.
      {"\"8\"x,y", {{"\"8\"x", "\"8\"x"}, {"y", "y"}}},
      {"a\"b,c", {{"a\"b", "a\"b"}, {"c", "c"}}},
      {"1,\"2,3", {{"1", "1"}, {"\"2,3", "2,3", true}}},
      {"\"", {{"\"", "", true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(fieldsOf(c.line), c.fields) << c.line;
}

}  // namespace
}  // namespace quobex
