/*
 * Draws the input form and applies the arrow keys to it. One table, kNumberFields, gives each
 * number field its label, picture, bounds and step, and the position in it is both the field
 * number and the row within the form; the destination row comes after them and has a table of its
 * own. steppedFieldValue works on a plain number, so stepValue and the walk in form_grid.cpp share
 * one rule. The cursor must already stand on the value when stepValue is called.
 */
#include "app/form.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/extended_float.h"
#include "console/picture.h"

namespace quobex {

namespace {

constexpr int kLabelColumn = 20;
constexpr int kPictureColumn = 50;
constexpr int kDestinationField = 7;
// The cache block's place in kNumberFields; it has to change with the order of the rows there.
constexpr int kCacheBlockField = 5;

struct NumberField {
  std::string_view label;
  PictureReading picture;      // at column 50
  std::string_view unit;       // written straight after the value
  PictureReading stepPicture;  // at column 52 when stepped: the same field
  std::int16_t low;
  std::int16_t high;
  // 0 for the cache block, which is doubled and halved instead: steppedFieldValue returns before
  // it reads this.
  std::int16_t step;
  std::int16_t ServerProfile::*value;
};

// The order is shared with kParameterNames in form_grid.cpp and with the field numbers callers
// pass; a row moved here alone would give a name another field's value.
constexpr std::array<NumberField, kNumberFieldCount> kNumberFields{{
    {"Users", readPicture("[ ### ]"), "", readPicture("###"), 1, 999, 1, &ServerProfile::users},
    {"Workstations", readPicture("[ ### ]"), "", readPicture("###"), 1, 250, 1,
     &ServerProfile::workstations},
    {"Network Interface Cards", readPicture("[ # ]"), "", readPicture("#"), 1, 6, 1,
     &ServerProfile::interfaceCards},
    {"Size of Server Drive(s)", readPicture("[ #### ]"), " Mb", readPicture("####"), 40, 1200, 5,
     &ServerProfile::driveMegabytes},
    {"Network Operating System", readPicture("[ #### ]"), "", readPicture("####"), 256, 2048, 32,
     &ServerProfile::operatingSystemKilobytes},
    {"Size of Cache Block", readPicture("[ #### ]"), " K", readPicture("####"), 512, 4096, 0,
     &ServerProfile::cacheBlock},
    {"Directory Entries", readPicture("[ ##### ]"), "", readPicture("#####"), 512, 25344, 128,
     &ServerProfile::directoryEntries},
}};

constexpr bool sameFields(const PictureField& a, const PictureField& b) {
  return a.beforePoint == b.beforePoint && a.point == b.point && a.afterPoint == b.afterPoint;
}
// Checked when the program is built: stepValue writes a text kept under the row's picture into the
// step picture's field, so the two must agree, and FormValueTexts cuts off literals beyond its
// room.
static_assert(std::all_of(kNumberFields.begin(), kNumberFields.end(), [](const NumberField& f) {
  return !f.picture.faulty && !f.stepPicture.faulty &&
         sameFields(f.picture.field, f.stepPicture.field) &&
         f.picture.field.leadingText.size() + f.picture.field.trailingText.size() <=
             FormValueTexts::kLiteralRoom;
}));

constexpr std::string_view kDestinationLabel = "Send the Answer to:";

// Held in place: the table needs no relocation when the program is loaded.
constexpr char kHelpLines[6][40]{
    " UP ............... Move to next field ", " DOWN ......... Move to previous field ",
    " LEFT .......... Rotate field value up ", " RIGHT ....... Rotate field value down ",
    " ENTER ... Compute with current values ", " ESCAPE .................. Quit QUOBEX ",
};

// The texts held in the rows: the table needs no relocation when the program
// is loaded.
struct Destination {
  char text[17];
  char steppedText[24];  // the text, its bracket and blanks over a longer one
  OutputDestination destination;
};

// The blanks wipe what a longer text left: "Screen Only ]" and its five blanks are 18 characters,
// as many as "Screen & Printer ]".
constexpr std::array<Destination, 3> kDestinations{{
    {"Screen Only", "Screen Only ]     ", OutputDestination::ScreenOnly},
    {"Screen & Printer", "Screen & Printer ]     ", OutputDestination::ScreenAndPrinter},
    {"File QUOBEX.TXT", "File QUOBEX.TXT ]     ", OutputDestination::ReportFile},
}};

// Doubled by a shift going up, halved through the floating-point unit going
// down; the wrap turns 8192 into 512 and 256 into 4096.
std::int16_t nextCacheBlock(std::int16_t value, int delta) {
  if (delta > 0) {
    value = static_cast<std::int16_t>(value << 1);
  } else {
    value = roundToInt16(ExtendedFloat::fromInt(value) * ExtendedFloat::fromFloat(0.5f));
  }
  return stepWithWrap(512, 4096, value, 0);
}

// Goes one entry forward for either arrow key, from the last entry to the first. A text found in
// no entry leads to the first, as next starts at 0.
void stepDestination(TextScreen& screen, ProgramState& state) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < kDestinations.size(); ++i) {
    if (state.destinationText == kDestinations[i].text) next = (i + 1) % kDestinations.size();
  }
  state.destinationText = kDestinations[next].text;
  state.destination = kDestinations[next].destination;
  screen.writeLine(kDestinations[next].steppedText);
}

}  // namespace

// Going past a bound lands on the opposite bound itself, however far past it went: a drive of 1200
// plus 5 is 1205 and becomes 40. The result is both stored through the reference and returned.
std::int16_t stepWithWrap(std::int16_t low, std::int16_t high, std::int16_t& value,
                          std::int16_t delta) {
  value = static_cast<std::int16_t>(value + delta);
  if (value > high) {
    value = low;
  } else if (value < low) {
    value = high;
  }
  return value;
}

// The field is not checked: 7, the destination, has no row in the table and must be kept out by
// the caller.
std::int16_t& numberFieldValue(ServerProfile& profile, int field) {
  return profile.*kNumberFields[static_cast<std::size_t>(field)].value;
}

std::int16_t numberFieldValue(const ServerProfile& profile, int field) {
  return profile.*kNumberFields[static_cast<std::size_t>(field)].value;
}

std::int16_t steppedFieldValue(int field, std::int16_t value, int delta) {
  if (field == kCacheBlockField) return nextCacheBlock(value, delta);
  const NumberField& number = kNumberFields[static_cast<std::size_t>(field)];
  return stepWithWrap(number.low, number.high, value,
                      static_cast<std::int16_t>(delta * number.step));
}

void drawFormRows(TextScreen& screen, const ServerProfile& profile,
                  std::string_view destinationText, FormValueTexts& texts) {
  for (int index = 0; index < static_cast<int>(kNumberFields.size()); ++index) {
    const NumberField& field = kNumberFields[index];
    const int row = kFirstFormRow + index;
    screen.placeCursor(row, kLabelColumn);
    if (index == 0) {
      screen.writeText(field.label);
    } else {
      screen.writeLine(field.label);
    }
    screen.placeCursor(row, kPictureColumn);
    screen.putCharacters(texts.whole(index, profile.*field.value, field.picture.field));
    // A unit would be written after this new line, so only a row without one can take it, as Users
    // is.
    if (index == 0) screen.newLine();
    if (!field.unit.empty()) screen.writeText(field.unit);
  }
  const int row = kFirstFormRow + kDestinationField;
  screen.placeCursor(row, kLabelColumn);
  screen.writeLine(kDestinationLabel);
  screen.placeCursor(row, kPictureColumn);
  screen.writeText("[ ");
  screen.writeText(destinationText);
  screen.writeText(" ]");
}

// Takes rows 5 to 10, just above the frame's first row, and leaves its own colours set; drawScreen
// puts the form's back.
void drawHelpBox(TextScreen& screen) {
  screen.setColours(14, 4);
  for (std::size_t i = 0; i < std::size(kHelpLines); ++i) {
    screen.placeCursor(5 + static_cast<int>(i), 19);
    screen.writeLine(kHelpLines[i]);
  }
}

void moveField(std::uint8_t key, std::int16_t& currentField) {
  const std::int16_t delta = key == kKeyDown ? 1 : -1;
  // From field 7 DOWN gives 8, which wraps to 0; from field 0 UP gives -1, which wraps to 7.
  stepWithWrap(0, kFormFieldCount - 1, currentField, delta);
}

void stepValue(TextScreen& screen, std::uint8_t key, ProgramState& state) {
  const int delta = key == kKeyRight ? 1 : -1;
  if (state.currentField == kDestinationField) {
    stepDestination(screen, state);
    return;
  }
  const NumberField& field = kNumberFields[state.currentField];
  std::int16_t& value = state.profile.*field.value;
  value = steppedFieldValue(state.currentField, value, delta);
  // Kept under the row's picture, whose field the step picture shares.
  const FieldText& text = state.valueTexts.field(state.currentField, value, field.picture.field);
  writeField(screen, field.stepPicture.field, text, NumberEnding::EndLine);
}

}  // namespace quobex
