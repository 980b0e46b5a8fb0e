// The colour mode chosen from what is known before the terminal is asked,
// and the 16-colour stand-ins read on the palettes terminals commonly have.
#include "platform/terminal/colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace quobex {
namespace {

TEST(ColoursTest, TheModeFromTheEnvironmentAndTheEntry) {
  struct Case {
    ColourFacts facts;
    ColourMode mode;
  };
  const Case cases[] = {
      {{"", false, 8}, ColourMode::Ansi16},
      {{"", false, 16}, ColourMode::Ansi16},
      {{"", false, 88}, ColourMode::Ansi16},
      {{"", false, 0}, ColourMode::Ansi16},
      {{"", false, 256}, ColourMode::Indexed256},
      {{"", false, 16777216}, ColourMode::Indexed256},
      {{"truecolor", false, 8}, ColourMode::TrueColour},
      {{"24bit", false, 256}, ColourMode::TrueColour},
      {{"rxvt-xpm", false, 256}, ColourMode::Indexed256},  // urxvt's: no 24-bit colour
      {{"", true, 256}, ColourMode::TrueColour},           // the entry's RGB flag
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourModeFor(c.facts), c.mode)
        << std::string(c.facts.colourTerm) << " " << c.facts.rgbFlag << " " << c.facts.entryColours;
  }
}

double luminance(unsigned rgb) {
  const auto linear = [](unsigned part) {
    const double value = part / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

double contrast(unsigned a, unsigned b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ANSI colour an SGR parameter list of the 16-colour mode names.
int ansiOf(const std::string& parameters) {
  const int code = std::stoi(parameters);
  if (code >= 90) return code - 90 + 8;
  return code % 10;
}

struct Palette {
  const char* name;
  unsigned colours[16];
};

// The default palettes of terminals and desktops.
const Palette kPalettes[] = {
    {"xterm",
     {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5, 0x7f7f7f,
      0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff}},
    {"urxvt",
     {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000cd, 0xcd00cd, 0x00cdcd, 0xfaebd7, 0x404040,
      0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff}},
    {"Linux console",
     {0x000000, 0xaa0000, 0x00aa00, 0xaa5500, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa, 0x555555,
      0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff}},
    {"Tango",
     {0x2e3436, 0xcc0000, 0x4e9a06, 0xc4a000, 0x3465a4, 0x75507b, 0x06989a, 0xd3d7cf, 0x555753,
      0xef2929, 0x8ae234, 0xfce94f, 0x729fcf, 0xad7fa8, 0x34e2e2, 0xeeeeec}},
    {"GNOME",
     {0x171421, 0xc01c28, 0x26a269, 0xa2734c, 0x12488b, 0xa347ba, 0x2aa1b3, 0xd0cfcc, 0x5e5c64,
      0xf66151, 0x33d17a, 0xe9ad0c, 0x2a7bde, 0xc061cb, 0x33c7de, 0xffffff}},
    {"Konsole",
     {0x000000, 0xb21818, 0x18b218, 0xb26818, 0x1818b2, 0xb218b2, 0x18b2b2, 0xb2b2b2, 0x686868,
      0xff5454, 0x54ff54, 0xffff54, 0x5454ff, 0xff54ff, 0x54ffff, 0xffffff}},
    {"kitty",
     {0x000000, 0xcc0403, 0x19cb00, 0xcecb00, 0x0d73cc, 0xcb1ed1, 0x0dcdcd, 0xdddddd, 0x767676,
      0xf2201f, 0x23fd00, 0xfffd00, 0x1a8fff, 0xfd28ff, 0x14ffff, 0xffffff}},
};

// The result rows and the question, bright white on brown, read at 5.24:1
// in the PC's colours: on every common palette their stand-ins reach 4.5:1
// (and so 85 % of the PC's), where ANSI yellow, the hue's own stand-in,
// falls to 1.7:1 on xterm's.
TEST(ColoursTest, TheResultRowsStandInsAreReadableOnTheCommonPalettes) {
  constexpr int kBrightWhite = 15, kBrown = 6;
  std::string foregroundSgr, backgroundSgr;
  appendForegroundParameters(foregroundSgr, kBrightWhite, ColourMode::Ansi16);
  appendBackgroundParameters(backgroundSgr, kBrown, ColourMode::Ansi16);
  const int foreground = ansiOf(foregroundSgr);
  const int background = ansiOf(backgroundSgr);
  for (const Palette& palette : kPalettes) {
    const double ratio = contrast(palette.colours[foreground], palette.colours[background]);
    EXPECT_GE(ratio, 4.5) << palette.name;
  }
}

}  // namespace
}  // namespace quobex
