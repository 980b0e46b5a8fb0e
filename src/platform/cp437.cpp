/*
 * Converts between code page 437 codes, the UTF-8 that shows them, and plain ASCII. Two tables
 * indexed by the code drive it: one holds each code's glyph, the other a single ASCII character to
 * show in its place. The way back from a Unicode code point uses a third table, derived from the
 * glyphs and sorted on first need, so the glyph table stays the one source for both directions. A
 * separate check tells whether the current locale's character set is UTF-8.
 */
#include "platform/cp437.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace quobex {

namespace {

// The position is the code, so an entry must not be moved. Codes 1 to 31 hold visible symbols, not
// control characters, and code 0 shows as a space like code 32. Each entry must be one character
// of one to three bytes, the forms decodeGlyph handles. A missing entry would still compile and
// leave an empty one at the end.
constexpr std::array<std::string_view, 256> kGlyphs{{
    "\x20",
    "\xe2\x98\xba",
    "\xe2\x98\xbb",
    "\xe2\x99\xa5",
    "\xe2\x99\xa6",
    "\xe2\x99\xa3",
    "\xe2\x99\xa0",
    "\xe2\x80\xa2",
    "\xe2\x97\x98",
    "\xe2\x97\x8b",
    "\xe2\x97\x99",
    "\xe2\x99\x82",
    "\xe2\x99\x80",
    "\xe2\x99\xaa",
    "\xe2\x99\xab",
    "\xe2\x98\xbc",
    "\xe2\x96\xba",
    "\xe2\x97\x84",
    "\xe2\x86\x95",
    "\xe2\x80\xbc",
    "\xc2\xb6",
    "\xc2\xa7",
    "\xe2\x96\xac",
    "\xe2\x86\xa8",
    "\xe2\x86\x91",
    "\xe2\x86\x93",
    "\xe2\x86\x92",
    "\xe2\x86\x90",
    "\xe2\x88\x9f",
    "\xe2\x86\x94",
    "\xe2\x96\xb2",
    "\xe2\x96\xbc",
    " ",
    "!",
    "\x22",
    "#",
    "$",
    "%",
    "&",
    "'",
    "(",
    ")",
    "*",
    "+",
    ",",
    "-",
    ".",
    "/",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ":",
    ";",
    "<",
    "=",
    ">",
    "?",
    "@",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "[",
    "\x5c",
    "]",
    "^",
    "_",
    "`",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "{",
    "|",
    "}",
    "~",
    "\xe2\x8c\x82",
    "\xc3\x87",
    "\xc3\xbc",
    "\xc3\xa9",
    "\xc3\xa2",
    "\xc3\xa4",
    "\xc3\xa0",
    "\xc3\xa5",
    "\xc3\xa7",
    "\xc3\xaa",
    "\xc3\xab",
    "\xc3\xa8",
    "\xc3\xaf",
    "\xc3\xae",
    "\xc3\xac",
    "\xc3\x84",
    "\xc3\x85",
    "\xc3\x89",
    "\xc3\xa6",
    "\xc3\x86",
    "\xc3\xb4",
    "\xc3\xb6",
    "\xc3\xb2",
    "\xc3\xbb",
    "\xc3\xb9",
    "\xc3\xbf",
    "\xc3\x96",
    "\xc3\x9c",
    "\xc2\xa2",
    "\xc2\xa3",
    "\xc2\xa5",
    "\xe2\x82\xa7",
    "\xc6\x92",
    "\xc3\xa1",
    "\xc3\xad",
    "\xc3\xb3",
    "\xc3\xba",
    "\xc3\xb1",
    "\xc3\x91",
    "\xc2\xaa",
    "\xc2\xba",
    "\xc2\xbf",
    "\xe2\x8c\x90",
    "\xc2\xac",
    "\xc2\xbd",
    "\xc2\xbc",
    "\xc2\xa1",
    "\xc2\xab",
    "\xc2\xbb",
    "\xe2\x96\x91",
    "\xe2\x96\x92",
    "\xe2\x96\x93",
    "\xe2\x94\x82",
    "\xe2\x94\xa4",
    "\xe2\x95\xa1",
    "\xe2\x95\xa2",
    "\xe2\x95\x96",
    "\xe2\x95\x95",
    "\xe2\x95\xa3",
    "\xe2\x95\x91",
    "\xe2\x95\x97",
    "\xe2\x95\x9d",
    "\xe2\x95\x9c",
    "\xe2\x95\x9b",
    "\xe2\x94\x90",
    "\xe2\x94\x94",
    "\xe2\x94\xb4",
    "\xe2\x94\xac",
    "\xe2\x94\x9c",
    "\xe2\x94\x80",
    "\xe2\x94\xbc",
    "\xe2\x95\x9e",
    "\xe2\x95\x9f",
    "\xe2\x95\x9a",
    "\xe2\x95\x94",
    "\xe2\x95\xa9",
    "\xe2\x95\xa6",
    "\xe2\x95\xa0",
    "\xe2\x95\x90",
    "\xe2\x95\xac",
    "\xe2\x95\xa7",
    "\xe2\x95\xa8",
    "\xe2\x95\xa4",
    "\xe2\x95\xa5",
    "\xe2\x95\x99",
    "\xe2\x95\x98",
    "\xe2\x95\x92",
    "\xe2\x95\x93",
    "\xe2\x95\xab",
    "\xe2\x95\xaa",
    "\xe2\x94\x98",
    "\xe2\x94\x8c",
    "\xe2\x96\x88",
    "\xe2\x96\x84",
    "\xe2\x96\x8c",
    "\xe2\x96\x90",
    "\xe2\x96\x80",
    "\xce\xb1",
    "\xc3\x9f",
    "\xce\x93",
    "\xcf\x80",
    "\xce\xa3",
    "\xcf\x83",
    "\xc2\xb5",
    "\xcf\x84",
    "\xce\xa6",
    "\xce\x98",
    "\xce\xa9",
    "\xce\xb4",
    "\xe2\x88\x9e",
    "\xcf\x86",
    "\xce\xb5",
    "\xe2\x88\xa9",
    "\xe2\x89\xa1",
    "\xc2\xb1",
    "\xe2\x89\xa5",
    "\xe2\x89\xa4",
    "\xe2\x8c\xa0",
    "\xe2\x8c\xa1",
    "\xc3\xb7",
    "\xe2\x89\x88",
    "\xc2\xb0",
    "\xe2\x88\x99",
    "\xc2\xb7",
    "\xe2\x88\x9a",
    "\xe2\x81\xbf",
    "\xc2\xb2",
    "\xe2\x96\xa0",
    "\xc2\xa0",
}};

// Same index as the glyphs: codes 32 to 126 stand for themselves, and line-drawing codes fall back
// to characters such as '+', '-', '=' and '|'.
constexpr std::string_view kAsciiStandIns =
    " ooo*+*.o0o?f!!*><|!PS_|^v><L-^v "
    "!\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEeEooouuyOUcLYPfaiounNao?--24!<>###|++++++|+++++++++-++++++++=+++++++++++++###"
    "##aBrnEsutOOOd8oen=+><()/~o..vn2# ";
// The lookup does not check its index, so a dropped or added character must stop the build.
static_assert(kAsciiStandIns.size() == 256);

// Joins the payload bits of a glyph's bytes without validating them, so it suits only the table
// above. The bytes E2 98 BA give 0x2000 | 0x600 | 0x3A = U+263A.
char32_t decodeGlyph(std::string_view glyph) {
  // Where char is signed, the mask turns a byte such as 0xE2 into 226 instead of a negative
  // number.
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(glyph[i] & 0xFF); };
  switch (glyph.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    default:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
}

using ReverseTable = std::array<std::pair<char32_t, std::uint8_t>, 255>;

// Code points of codes 1 to 255, sorted for a binary search.
ReverseTable buildReverseTable() {
  ReverseTable table{};
  // Code 0 is left out because its space would duplicate code 32; hence 255 entries, with code 1
  // in slot 0.
  for (int code = 1; code < 256; ++code) {
    table[code - 1] = {decodeGlyph(kGlyphs[code]), static_cast<std::uint8_t>(code)};
  }
  // Pairs order by code point first, which the binary search relies on.
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

// The view points at static data, so it stays valid for the whole run.
std::string_view cp437Glyph(std::uint8_t code) { return kGlyphs[code]; }

char cp437AsciiStandIn(std::uint8_t code) { return kAsciiStandIns[code]; }

// Gives the code for a character, or nothing when the code page lacks it.
std::optional<std::uint8_t> cp437FromCodePoint(char32_t codePoint) {
  // ASCII keeps its value, control characters included. The table could not answer for these: it
  // lists codes 1 to 31 and 127 under their symbols, so code 1 is reached both from U+0001 and
  // from U+263A.
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  // Built once, on the first call with a character beyond ASCII; later calls share it.
  static const ReverseTable table = buildReverseTable();
  // Code 0 is lower than any stored code, so the search lands on the matching pair itself when
  // there is one.
  const auto found =
      std::lower_bound(table.begin(), table.end(), std::pair{codePoint, std::uint8_t{0}});
  // The search gives the next larger entry when there is no match: U+0100 lands on U+0192 and is
  // refused here.
  if (found == table.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

// Reflects the locale set at the time of the call; until setlocale runs, a program is in the "C"
// locale.
bool localeIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  // The comparison is exact, case included, and accepts just these two spellings.
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace quobex
