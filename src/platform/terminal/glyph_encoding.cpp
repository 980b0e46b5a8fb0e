#include "platform/terminal/glyph_encoding.h"

#include <iconv.h>

#include "platform/system/cp437.h"

namespace quobex {

namespace {

bool isUtf8Name(const std::string& name) {
  return name == "UTF-8" || name == "utf8" || name == "UTF8" || name == "utf-8";
}

bool isAsciiName(const std::string& name) {
  return name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII" || name.empty();
}

// No byte of a glyph may act as a control: C0 controls and DEL anywhere,
// and a single byte of 0x80 to 0x9F, which an 8-bit terminal takes for a C1
// control.
bool printable(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  const auto first = static_cast<unsigned char>(bytes[0]);
  return !(bytes.size() == 1 && first >= 0x80 && first <= 0x9F);
}

// The glyph's UTF-8 in the set; empty when the set lacks it.
std::string converted(iconv_t converter, std::string_view utf8) {
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char input[8];
  const std::size_t length = utf8.copy(input, sizeof input);
  char output[16];
  char* in = input;
  char* out = output;
  std::size_t inLeft = length;
  std::size_t outLeft = sizeof output;
  if (::iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return {};
  // The shift back to the initial state, for sets that have one.
  if (::iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    return {};
  }
  if (inLeft != 0) return {};
  return std::string(output, sizeof output - outLeft);
}

// The glyph in the set `converter` converts to (none where it is -1, the
// ASCII stand-ins), or its stand-in where the set lacks it.
std::string glyphInSet(iconv_t converter, std::uint8_t code) {
  if (code == 0) return " ";
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    std::string bytes = converted(converter, cp437Glyph(code));
    if (printable(bytes)) return bytes;
  }
  return std::string(1, cp437AsciiStandIn(code));
}

}  // namespace

GlyphEncoding::GlyphEncoding() : name_("UTF-8") {}

GlyphEncoding::GlyphEncoding(const std::string& codeset) : name_(codeset) {
  if (isUtf8Name(codeset)) {
    name_ = "UTF-8";
    return;
  }
  buildTable();
}

// Out of the way of a UTF-8 start, which makes no table.
[[gnu::noinline]] void GlyphEncoding::buildTable() {
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  if (!isAsciiName(name_)) converter = ::iconv_open(name_.c_str(), "UTF-8");
  for (int code = 0; code < 256; ++code) {
    offsets_[code] = static_cast<std::uint16_t>(bytes_.size());
    bytes_ += glyphInSet(converter, static_cast<std::uint8_t>(code));
  }
  offsets_[256] = static_cast<std::uint16_t>(bytes_.size());
  if (converter != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter);
}

std::string_view GlyphEncoding::bytes(std::uint8_t code) const {
  if (bytes_.empty()) return cp437Glyph(code);
  return std::string_view(bytes_).substr(offsets_[code], offsets_[code + 1] - offsets_[code]);
}

}  // namespace quobex
