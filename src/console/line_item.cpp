/*
 * Chooses between a quoted and a plain item by the first character that is not a blank, and
 * returns nothing when the line holds more than that one item.
 */
#include "console/line_item.h"

namespace quobex {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kBlank = ' ';

std::size_t skipBlanks(std::string_view line, std::size_t index) {
  while (index < line.size() && line[index] == kBlank) ++index;
  return index;
}

std::optional<std::string> takeQuotedItem(std::string_view line, std::size_t openingQuote) {
  const std::size_t first = openingQuote + 1;
  const std::size_t closingQuote = line.find(kQuote, first);
  if (closingQuote == std::string_view::npos) return std::string(line.substr(first));
  // Only blanks may follow the closing quote; a comma inside the quotes is part of the text.
  if (skipBlanks(line, closingQuote + 1) != line.size()) return std::nullopt;
  return std::string(line.substr(first, closingQuote - first));
}

std::optional<std::string> takePlainItem(std::string_view line, std::size_t first) {
  if (line.find(kComma, first) != std::string_view::npos) return std::nullopt;
  const std::size_t last = line.find_last_not_of(kBlank);
  if (last == std::string_view::npos || last < first) return std::string();
  // For two blanks, then ab, then a blank, first is 2 and last is 3, so 3 + 1 - 2 = 2 characters
  // are taken.
  return std::string(line.substr(first, last + 1 - first));
}

}  // namespace

std::optional<std::string> takeTextItem(std::string_view line) {
  const std::size_t first = skipBlanks(line, 0);
  if (first < line.size() && line[first] == kQuote) return takeQuotedItem(line, first);
  return takePlainItem(line, first);
}

}  // namespace quobex
