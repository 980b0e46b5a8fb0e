// Finished lines and the one text item each holds, as a prompt takes them:
// surrounding blanks go, double quotes hold commas and blanks, a line
// without its closing quote runs to its end. The line item tests take them
// apart; the line input tests type them at a prompt.
#pragma once

namespace quobex::testing {

struct TextItemLine {
  const char* line;
  const char* item;
};

inline constexpr TextItemLine kTextItemLines[] = {
    {"", ""},
    {"     ", ""},
    {"Ann", "Ann"},
    {"  Ann Lee  ", "Ann Lee"},
    {"\"Smith, John\"", "Smith, John"},
    {"  \"  padded  \"   ", "  padded  "},
    {"\"no closing quote  ", "no closing quote  "},
    {"\"", ""},
    {"\"\"", ""},
    {"O\"Neil", "O\"Neil"},
};

}  // namespace quobex::testing
