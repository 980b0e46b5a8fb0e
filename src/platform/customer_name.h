// The customer's name given on the command line, turned into the code page
// 437 text the report holds, as the name dialog turns typed characters: read
// in the locale's character set.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/typed_charset.h"

namespace quobex {

struct CustomerName {
  std::string text;   // code page 437
  std::string error;  // empty: the name can be stored
};

// The name's bytes in `charset` in, code page 437 out, at most 255
// characters (the dialog's line limit). A name that cannot be stored whole
// is refused, never cut: bytes that are no character of the set, a control
// character, a character code page 437 lacks or one that only stands for a
// control code, or more than 255 characters.
CustomerName customerNameFromArgument(std::string_view bytes, const TypedCharset& charset);

}  // namespace quobex
