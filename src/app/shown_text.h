// Text from the command line or a batch, made safe to show in a message: a
// terminal gets no control character from it.
#pragma once

#include <string>
#include <string_view>

namespace quobex {

// Control characters (C0, DEL, and C1 in UTF-8) and bytes that are not
// well-formed UTF-8 become "\xNN"; a backslash becomes "\\"; everything else
// stays as it is.
std::string shownText(std::string_view text);

// The text shown as above, between single quotes.
std::string quoted(std::string_view text);

}  // namespace quobex
