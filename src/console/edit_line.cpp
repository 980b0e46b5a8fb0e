/*
 * Edits the typed line and its cursor in memory. Each edit first tests whether it can go ahead,
 * then records the old length and cursor through changeAt, and only then alters the line. The word
 * and tab functions only compute, leaving cursor moves to the caller.
 */
#include "console/edit_line.h"

#include <algorithm>

namespace quobex {

namespace {

// Call before the edit: size and cursor are taken as the old ones.
LineChange changeAt(const EditLine& line, std::size_t firstChanged) {
  return LineChange{firstChanged, line.characters.size(), line.cursor};
}

}  // namespace

std::optional<LineChange> enterCharacters(EditLine& line, std::string_view characters) {
  const std::size_t length = line.characters.size();
  // With length 10, cursor 8 and 5 characters, inserting needs 15 and overwriting 13.
  const std::size_t newLength = line.insertMode ? length + characters.size()
                                                : std::max(length, line.cursor + characters.size());
  if (newLength > kMaxLineLength) return std::nullopt;
  const LineChange change = changeAt(line, line.cursor);
  if (line.insertMode) {
    line.characters.insert(line.cursor, characters);
  } else {
    // replace limits its count to the line's end, so characters beyond it are appended.
    line.characters.replace(line.cursor, characters.size(), characters);
  }
  line.cursor += characters.size();
  return change;
}

std::optional<LineChange> deleteLeft(EditLine& line) {
  if (line.characters.empty()) return std::nullopt;
  if (line.cursor == 0) return deleteUnder(line);
  const LineChange change = changeAt(line, line.cursor - 1);
  --line.cursor;
  line.characters.erase(line.cursor, 1);
  return change;
}

std::optional<LineChange> deleteUnder(EditLine& line) {
  if (line.cursor >= line.characters.size()) return std::nullopt;
  const LineChange change = changeAt(line, line.cursor);
  line.characters.erase(line.cursor, 1);
  return change;
}

std::optional<LineChange> deleteToEnd(EditLine& line) {
  if (line.cursor >= line.characters.size()) return std::nullopt;
  const LineChange change = changeAt(line, line.cursor);
  line.characters.erase(line.cursor);
  return change;
}

std::optional<LineChange> deleteAll(EditLine& line) {
  if (line.characters.empty() && line.cursor == 0) return std::nullopt;
  const LineChange change = changeAt(line, 0);
  line.characters.clear();
  line.cursor = 0;
  return change;
}

bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// In "AB, CD", index 0 and index 2 both give 4.
std::size_t nextWordStart(std::string_view characters, std::size_t index) {
  while (index < characters.size() && isWordCharacter(characters[index])) ++index;
  while (index < characters.size() && !isWordCharacter(characters[index])) ++index;
  return index;
}

std::size_t previousWordStart(std::string_view characters, std::size_t index) {
  // The clamp keeps characters[index - 1] in range. In "AB, CD", index 5 gives 4 and index 4 gives
  // 0.
  index = std::min(index, characters.size());
  while (index > 0 && !isWordCharacter(characters[index - 1])) --index;
  while (index > 0 && isWordCharacter(characters[index - 1])) --index;
  return index;
}

// The result is 1 to 8, never 0: cursor 5 gives 3, cursor 8 gives 8.
std::size_t tabBlanks(std::size_t cursor) { return 8 - cursor % 8; }

}  // namespace quobex
