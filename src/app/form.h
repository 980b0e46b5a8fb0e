// The input form: eight rows of label and value, the help box, and the arrow
// keys that choose a field and step its value along its grid.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/form_value_texts.h"
#include "app/program_state.h"
#include "console/text_screen.h"

namespace quobex {

inline constexpr int kFormFieldCount = 8;
inline constexpr int kFirstFormRow = 12;
inline constexpr int kValueColumn = 52;

inline constexpr std::uint8_t kKeyUp = 72;
inline constexpr std::uint8_t kKeyDown = 80;
inline constexpr std::uint8_t kKeyLeft = 75;
inline constexpr std::uint8_t kKeyRight = 77;

// value += delta, wrapping to low above high and to high below low.
std::int16_t stepWithWrap(std::int16_t low, std::int16_t high, std::int16_t& value,
                          std::int16_t delta);

// The value of number field 0 to 6 in the profile.
std::int16_t& numberFieldValue(ServerProfile& profile, int field);
std::int16_t numberFieldValue(const ServerProfile& profile, int field);

// The value number field 0 to 6 takes after one step from `value`: RIGHT
// (delta 1) or LEFT (delta -1), wrapping round at its bounds.
std::int16_t steppedFieldValue(int field, std::int16_t value, int delta);

// In the current colours (yellow on blue); the values' texts from `texts`.
void drawFormRows(TextScreen& screen, const ServerProfile& profile,
                  std::string_view destinationText, FormValueTexts& texts);
void drawHelpBox(TextScreen& screen);

// UP (72) or DOWN (80): the field above or below, wrapping round.
void moveField(std::uint8_t key, std::int16_t& currentField);

// RIGHT (77) or LEFT (75): steps the current field and rewrites its value at
// the cursor (row 12 + field, column 52).
void stepValue(TextScreen& screen, std::uint8_t key, ProgramState& state);

}  // namespace quobex
