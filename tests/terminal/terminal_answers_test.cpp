// The terminal's answer strings read into what they say, and the colours
// they prove.
#include "platform/terminal/terminal_answers.h"

#include <gtest/gtest.h>

#include "platform/terminal/colours.h"

namespace quobex {
namespace {

using Kind = TerminalAnswer::Kind;

TerminalAnswer style(int number) { return {Kind::CursorStyle, number, {}, {}, 0}; }
TerminalAnswer has(std::string name, std::string value) {
  return {Kind::Capability, 0, std::move(name), std::move(value), 0};
}
TerminalAnswer lacks(std::string name) { return {Kind::Capability, 0, std::move(name), {}, 0}; }
TerminalAnswer palette(int entry, unsigned rgb) {
  return {Kind::PaletteColour, entry, {}, {}, rgb};
}

TEST(TerminalAnswersTest, EachAnswerTheProgramAsksForIsReadAndNothingElse) {
  struct Case {
    char introducer;
    std::string payload;
    std::optional<TerminalAnswer> answer;
  };
  const Case cases[] = {
      // DECRQSS for the cursor style.
      {'P', "1$r2 q", style(2)},
      {'P', "1$r0 q", style(0)},
      {'P', "1$r12 q", style(12)},
      {'P', "0$r", std::nullopt},         // no style to tell
      {'P', "1$r q", std::nullopt},       // no number
      {'P', "1$r2x q", std::nullopt},     // not a number
      {'P', "1$r\"p", std::nullopt},      // the answer to another request
      {'P', "1$r12345 q", std::nullopt},  // out of range
      // XTGETTCAP: names and values in hex.
      {'P', "1+r636f6c6f7273=323536", has("colors", "256")},
      {'P', "1+r636F6C6F7273=3838", has("colors", "88")},  // upper-case hex
      {'P', "1+r524742", has("RGB", "")},                  // a flag
      {'P', "1+r524742=382f382f38", has("RGB", "8/8/8")},
      {'P', "1+r636f6c6f7273=323536;524742", has("colors", "256")},  // the first only
      {'P', "0+r524742", lacks("RGB")},
      {'P', "0+r", lacks("")},                        // a lack without its name
      {'P', "1+r636f6c6f727=323536", std::nullopt},   // an odd number of digits
      {'P', "1+r636f6c6f7g73=323536", std::nullopt},  // not hex
      {'P', "2+r524742", std::nullopt},
      // OSC 4: one to four hex digits per primary.
      {']', "4;255;rgb:eeee/eeee/eeee", palette(255, 0xEEEEEE)},
      {']', "4;3;rgb:cdcd/cdcd/0000", palette(3, 0xCDCD00)},
      {']', "4;3;rgb:aa/55/00", palette(3, 0xAA5500)},
      {']', "4;1;rgb:f/8/0", palette(1, 0xFF8800)},
      {']', "4;1;rgb:fff/000/800", palette(1, 0xFF0080)},
      {']', "4;1;rgb:ffff/0000", std::nullopt},            // two primaries
      {']', "4;1;rgb:ffff/0000/0000/0000", std::nullopt},  // four
      {']', "4;1;rgb:fffff/0/0", std::nullopt},            // five digits
      {']', "4;1;?", std::nullopt},                        // the question itself, echoed
      {']', "4;;rgb:ff/ff/ff", std::nullopt},
      {']', "10;rgb:ffff/ffff/ffff", std::nullopt},  // another colour than the palette's
      // Strings of other kinds.
      {'_', "1$r2 q", std::nullopt},
      {']', "", std::nullopt},
      {'P', "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readTerminalAnswer(c.introducer, c.payload), c.answer)
        << c.introducer << " " << c.payload;
  }
}

// The mode an answer proves is only ever more than 16 colours for the
// answers that say so.
TEST(TerminalAnswersTest, OnlyAnswersThatSaySoProveMoreColours) {
  struct Case {
    TerminalAnswer answer;
    std::optional<ColourMode> proved;
  };
  const Case cases[] = {
      {has("colors", "256"), ColourMode::Indexed256},
      {has("colors", "16777216"), ColourMode::Indexed256},
      {has("colors", "88"), std::nullopt},
      {has("colors", "8"), std::nullopt},
      {has("colors", "lots"), std::nullopt},
      {lacks("colors"), std::nullopt},
      {has("RGB", ""), ColourMode::TrueColour},
      {has("RGB", "8"), ColourMode::TrueColour},
      {lacks("RGB"), std::nullopt},
      {has("Tc", ""), std::nullopt},
      {palette(255, 0xEEEEEE), ColourMode::Indexed256},
      {palette(87, 0x5F5FFF), std::nullopt},  // an 88-colour palette has it
      {palette(3, 0xCDCD00), std::nullopt},
      {style(2), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colourModeProvedBy(c.answer), c.proved)
        << c.answer.name << " " << c.answer.number << " " << c.answer.value.value_or("(none)");
  }
}

}  // namespace
}  // namespace quobex
