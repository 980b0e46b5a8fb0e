// A compiled terminfo entry, as the terminfo database stores it: the names
// line, then booleans, numbers and strings in the standard order, then the
// extended capabilities with their names. Read from the file's bytes, never
// past them; a capability the entry lacks or cancels reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quobex {

class TerminfoEntry {
 public:
  // The entry in `bytes`, or nothing when they are not a compiled entry or a
  // section runs past their end.
  static std::optional<TerminfoEntry> parse(std::string bytes);

  // As the terminfo library answers: a flag is set or not, a number is -1
  // when absent, a string is nothing when absent or cancelled.
  bool flag(std::string_view name) const;
  int number(std::string_view name) const;
  std::optional<std::string_view> string(std::string_view name) const;

  // The names line: the terminal's names separated by '|'.
  const std::string& names() const { return names_; }
  // The names of the extended capabilities, booleans, numbers then strings.
  std::vector<std::string_view> extendedNames() const;

 private:
  struct Extended {
    int nameAt = 0;  // offset of the name in bytes_
    int nameLength = 0;
    int kind = 0;  // 0 flag, 1 number, 2 string
    int index = 0;
  };

  std::string bytes_;  // the file: every offset below is into it
  std::string names_;
  std::vector<std::int8_t> flags_;
  std::vector<int> numbers_;
  std::vector<int> strings_;  // offsets into bytes_, or -1
  std::vector<Extended> extended_;
  // extended_ is in order of kind, then name, as the terminfo compiler
  // writes it: a name is found by halving.
  bool extendedSorted_ = false;
  std::vector<std::int8_t> extendedFlags_;
  std::vector<int> extendedNumbers_;
  std::vector<int> extendedStrings_;

  std::string_view nameOf(const Extended& extended) const;
  bool extendedInOrder() const;
  const Extended* findExtended(std::string_view name, int kind) const;
  std::optional<std::string_view> stringAt(int offset) const;
};

}  // namespace quobex
