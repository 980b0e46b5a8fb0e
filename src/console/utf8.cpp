#include "console/utf8.h"

namespace quobex {

namespace {

// How a lead byte starts a character: its length, the bits it carries, and
// the range its first continuation byte must lie in, which rules out the
// overlong forms, the surrogates and the code points beyond U+10FFFF.
struct Lead {
  std::size_t length = 0;  // 0: no character starts with this byte
  unsigned char bits = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, static_cast<unsigned char>(byte & 0x1F)};
  const auto bits3 = static_cast<unsigned char>(byte & 0x0F);
  if (byte == 0xE0) return {3, bits3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, bits3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, bits3};
  const auto bits4 = static_cast<unsigned char>(byte & 0x07);
  if (byte == 0xF0) return {4, bits4, 0x90, 0xBF};
  if (byte == 0xF4) return {4, bits4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, bits4};
  return {};
}

}  // namespace

std::optional<Utf8Character> utf8CharacterAt(std::string_view bytes) {
  if (bytes.empty()) return Utf8Character{};
  const Lead lead = leadOf(static_cast<unsigned char>(bytes[0]));
  if (lead.length == 0) return std::nullopt;
  char32_t codePoint = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i >= bytes.size()) return Utf8Character{};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const unsigned char low = i == 1 ? lead.secondLow : 0x80;
    const unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
    if (next < low || next > high) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return Utf8Character{codePoint, lead.length};
}

}  // namespace quobex
