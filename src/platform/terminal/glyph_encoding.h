// The bytes that show each code page 437 glyph on a terminal that reads the
// locale's character set: the glyph in that set where it has it (converted
// by iconv), a readable ASCII stand-in where it lacks it. No glyph is ever a
// control: code 0 is a blank, the pictures of the control codes are the
// glyphs the set has for them or stand-ins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quobex {

class GlyphEncoding {
 public:
  // UTF-8, which has every glyph: no table is made for it.
  GlyphEncoding();
  // The set iconv knows by this name; ASCII stand-ins for a name it does
  // not know, and for ASCII itself (the C locale, which says nothing of the
  // terminal: an 8-bit byte would be a broken character on a UTF-8 one).
  explicit GlyphEncoding(const std::string& codeset);
  static GlyphEncoding ascii() { return GlyphEncoding("ASCII"); }

  std::string_view bytes(std::uint8_t code) const;
  // The set, as given ("UTF-8" by default).
  const std::string& name() const { return name_; }

 private:
  // The table of every glyph in the set named.
  void buildTable();

  std::string name_;
  std::string bytes_;                         // every glyph, one after another; none in UTF-8
  std::array<std::uint16_t, 257> offsets_{};  // where each starts; the end last
};

}  // namespace quobex
