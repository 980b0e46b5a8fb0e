/*
 * Turns the PC's sixteen text colours into the numbers of a terminal's colour sequences. One half
 * picks a ColourMode, from facts known beforehand or from a terminal's answer; the other half
 * takes that mode and appends matching parameters to a string. Only the parameters are appended,
 * so the caller supplies the sequence's start, its final letter and any separator before them.
 */
#include "platform/terminal/colours.h"

#include <array>
#include <charconv>

#include "platform/terminal/decimal.h"

namespace quobex {

namespace {

struct Rgb {
  int red, green, blue;
};

// The index is made of bits: 1 is blue, 2 green, 4 red and 8 bright. Entry 6 breaks the pattern,
// with its green halved to 0x55, which makes dark yellow brown.
constexpr std::array<Rgb, 16> kPcPalette{{{0x00, 0x00, 0x00},
                                          {0x00, 0x00, 0xAA},
                                          {0x00, 0xAA, 0x00},
                                          {0x00, 0xAA, 0xAA},
                                          {0xAA, 0x00, 0x00},
                                          {0xAA, 0x00, 0xAA},
                                          {0xAA, 0x55, 0x00},
                                          {0xAA, 0xAA, 0xAA},
                                          {0x55, 0x55, 0x55},
                                          {0x55, 0x55, 0xFF},
                                          {0x55, 0xFF, 0x55},
                                          {0x55, 0xFF, 0xFF},
                                          {0xFF, 0x55, 0x55},
                                          {0xFF, 0x55, 0xFF},
                                          {0xFF, 0xFF, 0x55},
                                          {0xFF, 0xFF, 0xFF}}};

// PC colour order (blue is 1, red is 4) to ANSI order (red is 1, blue is 4).
constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};
// The same for backgrounds, brown (6) shown as red.
constexpr std::array<int, 8> kAnsiBackgroundOfPc{0, 4, 2, 6, 1, 5, 1, 7};

// Entries 16 to 231: a cube of six levels per primary; 232 to 255: greys.
constexpr std::array<int, 6> kCubeLevels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// Valid for 16 to 255 only; a smaller index would reach before the start of kCubeLevels. Index 130
// is cube cell 114, whose digits in base six are 3, 1, 0, so it gives AF, 5F, 00.
constexpr Rgb indexedRgb(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  const int cube = index - 16;
  return {kCubeLevels[cube / 36], kCubeLevels[(cube / 6) % 6], kCubeLevels[cube % 6]};
}

// The squared distance is enough, as only the order of distances counts.
constexpr int distance(const Rgb& a, const Rgb& b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// Entries 0 to 15 are not candidates, because terminals let users change them. Brown (AA, 55, 00)
// lands on 130, at a distance of 25 + 100 + 0 = 125. On a tie the lower index stays.
constexpr int nearestIndex(const Rgb& colour) {
  int best = 16;
  for (int index = 17; index <= 255; ++index) {
    if (distance(indexedRgb(index), colour) < distance(indexedRgb(best), colour)) best = index;
  }
  return best;
}

// Worked out at compile time, so the search over 240 entries costs nothing when colours are
// written.
constexpr std::array<int, 16> kNearestIndexed = [] {
  std::array<int, 16> table{};
  for (int colour = 0; colour < 16; ++colour) table[colour] = nearestIndex(kPcPalette[colour]);
  return table;
}();

void appendNumber(std::string& out, int value) { out += Decimal(value).view(); }

// Prefix 38 with colour 4 gives 38;2;170;0;0.
void appendRgbParameters(std::string& out, int prefix, int pcColour) {
  const Rgb& rgb = kPcPalette[pcColour];
  appendNumber(out, prefix);
  for (const int part : {2, rgb.red, rgb.green, rgb.blue}) {
    out += ';';
    appendNumber(out, part);
  }
}

// Prefix 38 with colour 6 gives 38;5;130.
void appendIndexedParameters(std::string& out, int prefix, int pcColour) {
  appendNumber(out, prefix);
  out += ";5;";
  appendNumber(out, kNearestIndexed[pcColour]);
}

bool namesTrueColour(std::string_view colourTerm) {
  return colourTerm == "truecolor" || colourTerm == "24bit";
}

// The whole text must be a number: "256" passes, while "256x", an empty text or a value too large
// for an int gives nothing.
std::optional<int> number(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The richest mode wins: a sign of true colour counts even when the entry lists few colours.
ColourMode colourModeFor(const ColourFacts& facts) {
  if (namesTrueColour(facts.colourTerm) || facts.rgbFlag) return ColourMode::TrueColour;
  if (facts.entryColours >= 256) return ColourMode::Indexed256;
  return ColourMode::Ansi16;
}

// An empty result means that the answer proves nothing, not that the terminal has only 16 colours,
// so a mode chosen earlier need not be lowered for it.
std::optional<ColourMode> colourModeProvedBy(const TerminalAnswer& answer) {
  using Kind = TerminalAnswer::Kind;
  // Palette entry 255 is the last of 256, so an answer about a lower one does not show that all of
  // them exist.
  if (answer.kind == Kind::PaletteColour && answer.number >= 255) return ColourMode::Indexed256;
  if (answer.kind != Kind::Capability || !answer.value) return std::nullopt;
  // The value itself is not read here; that the capability came with one is enough.
  if (answer.name == "RGB") return ColourMode::TrueColour;
  if (answer.name != "colors") return std::nullopt;
  const auto colours = number(*answer.value);
  if (colours && *colours >= 256) return ColourMode::Indexed256;
  return std::nullopt;
}

int nearestIndexedColour(int pcColour) { return kNearestIndexed[pcColour & 15]; }

// Only the low four bits count, which keeps the table lookups in range. In 16 colours, bright red
// 12 becomes 90 + 1 = 91 and brown 6 becomes 30 + 3 = 33.
void appendForegroundParameters(std::string& out, int pcColour, ColourMode mode) {
  pcColour &= 15;
  if (mode == ColourMode::TrueColour) return appendRgbParameters(out, 38, pcColour);
  if (mode == ColourMode::Indexed256) return appendIndexedParameters(out, 38, pcColour);
  const int ansi = kAnsiOfPc[pcColour & 7];
  appendNumber(out, (pcColour & 8) ? 90 + ansi : 30 + ansi);
}

// Backgrounds have no bright half: the mask turns 12 into 4 in every mode. Brown stays brown in
// the two richer modes, but in 16 colours 6 gives 40 + 1 = 41, the same as red.
void appendBackgroundParameters(std::string& out, int pcColour, ColourMode mode) {
  pcColour &= 7;
  if (mode == ColourMode::TrueColour) return appendRgbParameters(out, 48, pcColour);
  if (mode == ColourMode::Indexed256) return appendIndexedParameters(out, 48, pcColour);
  appendNumber(out, 40 + kAnsiBackgroundOfPc[pcColour]);
}

}  // namespace quobex
