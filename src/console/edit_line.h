// The line being typed at a prompt, and the edits the line editor makes to
// it. Nothing here touches the screen: each edit reports where the line may
// have changed, and the editor brings the screen in line from there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quobex {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kMaxTypedAhead = 16;
inline constexpr char kBlank = ' ';

struct EditLine {
  std::string characters;  // codes 1 to 255, never 0
  std::size_t cursor = 0;  // 0 to characters.size(); 0 is before the first character
  bool insertMode = false;
  // Typed characters collected while further keys were already waiting,
  // not yet entered into the line.
  std::string typedAhead;
};

// What an edit did, for the screen upkeep: the characters from firstChanged
// on may differ from what the screen shows; the line had oldLength
// characters and its cursor stood at oldCursor.
struct LineChange {
  std::size_t firstChanged = 0;
  std::size_t oldLength = 0;
  std::size_t oldCursor = 0;
};

// Enters characters at the cursor in one step: inserted in insert mode,
// overwriting (and growing the line past its end) otherwise; the cursor
// advances past them. Refused whole, with the line and cursor unchanged,
// when the line would exceed kMaxLineLength: then nothing is returned.
std::optional<LineChange> enterCharacters(EditLine& line, std::string_view characters);

// The edits below return nothing when they leave the line as it was.

// The character left of the cursor, or the one under it at index 0.
std::optional<LineChange> deleteLeft(EditLine& line);
// The character under the cursor; nothing at the end of the line.
std::optional<LineChange> deleteUnder(EditLine& line);
// From the cursor to the end of the line.
std::optional<LineChange> deleteToEnd(EditLine& line);
// The whole line; the cursor goes to index 0.
std::optional<LineChange> deleteAll(EditLine& line);

// "0" to "9", "A" to "Z" and "a" to "z"; everything else separates words.
bool isWordCharacter(char c);
// The start of the next word after the one at the index, or the end.
std::size_t nextWordStart(std::string_view characters, std::size_t index);
// The start of the word before the index, or 0.
std::size_t previousWordStart(std::string_view characters, std::size_t index);

// The blanks TAB enters: up to the next multiple of 8.
std::size_t tabBlanks(std::size_t cursor);

}  // namespace quobex
