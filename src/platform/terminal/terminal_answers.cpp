/*
 * Turns one answer string from the terminal into a TerminalAnswer, or into nothing when any part
 * of it fails to parse. readTerminalAnswer picks the parser: OSC strings go to the palette parser,
 * DCS strings go by their first three characters to the cursor style or capability parser. The
 * parsers share small strict readers for hex and decimal text, and each passes a reader's failure
 * on, so no half-read answer comes out. Nothing is kept between calls.
 */
#include "platform/terminal/terminal_answers.h"

#include <charconv>

namespace quobex {

namespace {

using Kind = TerminalAnswer::Kind;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hex digits per byte; nothing when the text is not of that form.
std::optional<std::string> fromHex(std::string_view hex) {
  // Empty text passes this test and decodes to an empty string, not to nothing.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
  }
  return text;
}

// A whole decimal number of at most four digits.
std::optional<int> smallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars stops at the first character it cannot use, so the end must be compared as well:
  // "12x" reads 12 without an error and is refused here.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// "1$r" style " q": the cursor style in force.
std::optional<TerminalAnswer> cursorStyle(std::string_view body) {
  if (!body.ends_with(" q")) return std::nullopt;
  const auto style = smallNumber(body.substr(0, body.size() - 2));
  if (!style) return std::nullopt;
  return TerminalAnswer{Kind::CursorStyle, *style, {}, {}, 0};
}

// "1+r" name "=" value, or "0+r" name: only the first capability counts.
std::optional<TerminalAnswer> capability(bool has, std::string_view body) {
  body = body.substr(0, body.find(';'));
  const std::size_t equals = body.find('=');
  // Without a '=' the position is npos and substr takes the whole body as the name. "436f=38"
  // gives the name "Co" and, further down, the value "8".
  const auto name = fromHex(body.substr(0, equals));
  if (!name) return std::nullopt;
  TerminalAnswer answer{Kind::Capability, 0, *name, {}, 0};
  if (!has) return answer;
  if (equals == std::string_view::npos) {
    answer.value = "";  // a flag
    return answer;
  }
  answer.value = fromHex(body.substr(equals + 1));
  if (!answer.value) return std::nullopt;
  return answer;
}

// One part of "rgb:r/g/b": 1 to 4 hex digits, scaled to 0 to 255.
std::optional<unsigned> colourPart(std::string_view hex) {
  if (hex.empty() || hex.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (const char c : hex) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  // The largest value this many digits can hold is 15 for one digit and 65535 for four. Adding
  // half of it before dividing rounds to nearest: "8" gives (8 * 255 + 7) / 15 = 136, and "8000"
  // gives 128.
  const unsigned largest = (1u << (4 * hex.size())) - 1;
  return (value * 255 + largest / 2) / largest;
}

// "4;" entry ";rgb:" red "/" green "/" blue.
std::optional<TerminalAnswer> paletteColour(std::string_view payload) {
  if (!payload.starts_with("4;")) return std::nullopt;
  payload.remove_prefix(2);
  const std::size_t semicolon = payload.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const auto entry = smallNumber(payload.substr(0, semicolon));
  std::string_view colour = payload.substr(semicolon + 1);
  if (!entry || !colour.starts_with("rgb:")) return std::nullopt;
  colour.remove_prefix(4);
  unsigned rgb = 0;
  for (int part = 0; part < 3; ++part) {
    const std::size_t slash = colour.find('/');
    // The first two parts must be followed by a slash and the third must not, so both "rgb:r/g"
    // and "rgb:r/g/b/x" are refused.
    if ((part < 2) == (slash == std::string_view::npos)) return std::nullopt;
    const auto value = colourPart(colour.substr(0, slash));
    if (!value) return std::nullopt;
    rgb = rgb << 8 | *value;
    colour.remove_prefix(part < 2 ? slash + 1 : colour.size());
  }
  return TerminalAnswer{Kind::PaletteColour, *entry, {}, {}, rgb};
}

}  // namespace

std::optional<TerminalAnswer> readTerminalAnswer(char introducer, std::string_view payload) {
  if (introducer == ']') return paletteColour(payload);
  // The size test comes first because payload[0] to payload[2] are read from here on.
  if (introducer != 'P' || payload.size() < 3 || payload[2] != 'r') return std::nullopt;
  const bool has = payload[0] == '1';
  if (!has && payload[0] != '0') return std::nullopt;
  const std::string_view body = payload.substr(3);
  if (payload[1] == '$') return has ? cursorStyle(body) : std::nullopt;
  if (payload[1] == '+') return capability(has, body);
  return std::nullopt;
}

}  // namespace quobex
