// Taking a finished input line apart as exactly one text item.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quobex {

// The one text item the line holds, or nothing when the line holds anything
// else (a second item after a comma, text after a closing quote). A quoted
// item is taken unchanged up to the next double quote or the end of the
// line; a plain one runs to the end of the line with its blanks trimmed. A
// line of blanks only gives the empty text.
std::optional<std::string> takeTextItem(std::string_view line);

}  // namespace quobex
