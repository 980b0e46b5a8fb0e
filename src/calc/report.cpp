/*
 * Writes the report as a series of statements on one output channel, which writeReport opens first
 * and closes last. The small helpers at the top each select the channel again and either end the
 * line or leave it open for the next piece. Header, requirement and profile follow in page order,
 * 12, 2 and 19 lines. The profile rows come from a table, so a row added there makes the page
 * longer.
 */
#include "calc/report.h"

#include <cstdint>
#include <string_view>

#include "console/picture.h"

namespace quobex {

namespace {

constexpr int kChannel = 1;

// One statement: the text, then a line end.
void line(OutputChannels& channels, std::string_view text = {}) {
  channels.selectChannel(kChannel);
  channels.writeItem(text, ItemEnding::EndLine);
}

void emptyLines(OutputChannels& channels, int count) {
  for (int i = 0; i < count; ++i) line(channels);
}

// One statement that keeps the line open: the text, then the end of the
// statement.
void piece(OutputChannels& channels, std::string_view text) {
  channels.selectChannel(kChannel);
  channels.writeItem(text, ItemEnding::Stay);
  // The item leaves the line open, so the statement is closed explicitly here; the next helper
  // carries on along the same line.
  channels.endStatement();
}

template <typename Number>
void number(OutputChannels& channels, std::string_view picture, Number value, NumberEnding ending) {
  channels.selectChannel(kChannel);
  channels.writePicture(pictureOutput(picture, value), ending);
  // As in piece, only a number that stays on the line needs its statement closed by hand.
  if (ending == NumberEnding::Stay) channels.endStatement();
}

void header(OutputChannels& channels, const std::string& customerName) {
  emptyLines(channels, 3);
  line(channels, std::string(33, ' ') + "QUOBEX");
  emptyLines(channels, 1);
  line(channels, std::string(33, ' ') + "by KZT");
  emptyLines(channels, 2);
  channels.selectChannel(kChannel);
  channels.writeItem("Customer:  ", ItemEnding::Stay);
  channels.writeItem(customerName, ItemEnding::EndLine);
  emptyLines(channels, 3);
}

void requirementLines(OutputChannels& channels, const RamRequirement& requirement) {
  piece(channels, "RAM required for the server in this system is  ");
  number(channels, "##.###", requirement.megabytes, NumberEnding::Stay);
  line(channels, " Megabytes");
  // 43 blanks and "or  " make 47 characters, the length of the text before the megabytes, so both
  // numbers start in the same column.
  piece(channels, std::string(43, ' ') + "or  ");
  number(channels, "#####", requirement.kilobytes, NumberEnding::Stay);
  line(channels, "  Kilobytes");
}

// The texts held in the rows: the table needs no relocation when the program
// is loaded.
struct ProfileLine {
  // Sized for the longest text and its terminating zero: "Network Operating System" has 24
  // characters. A longer label does not compile; the picture and unit arrays are just as tight.
  char label[25];
  // Depends on the label's length: after the 20 blanks, labels of 23 or 24 characters reach the
  // value's column in one advance, while those of 19 or fewer need two. Check it when a label
  // changes.
  int zoneSteps;
  char picture[10];
  // A pointer to member, so the constant table can name a value without holding a profile;
  // profileLine applies it to the profile it is given.
  std::int16_t ServerProfile::*field;
  char unit[4];  // empty: the number ends the line
};

constexpr ProfileLine kProfileLines[] = {
    {"Network Users:", 2, "[ ### ]", &ServerProfile::users, ""},
    {"Workstations", 2, "[ ### ]", &ServerProfile::workstations, ""},
    {"Network Interface Cards", 1, "[ # ]", &ServerProfile::interfaceCards, ""},
    {"Size of Server Drive(s)", 1, "[ #### ]", &ServerProfile::driveMegabytes, " Mb"},
    {"Network Operating System", 1, "[ #### ]", &ServerProfile::operatingSystemKilobytes, " K"},
    {"Size of Cache Block", 2, "[ #### ]", &ServerProfile::cacheBlock, ""},
    {"Directory Entries", 2, "[ ##### ]", &ServerProfile::directoryEntries, ""},
};

// The label, zone advances that bring the value to the 57th column, the
// value and its unit.
void profileLine(OutputChannels& channels, const ProfileLine& row, const ServerProfile& profile) {
  channels.selectChannel(kChannel);
  channels.writeItem(std::string(20, ' '), ItemEnding::Stay);
  channels.writeItem(row.label, ItemEnding::NextZone);
  if (row.zoneSteps == 2) channels.writeItem("", ItemEnding::NextZone);
  channels.writeItem("", ItemEnding::Stay);
  channels.endStatement();
  const std::int16_t value = profile.*row.field;
  // Exactly one branch ends the line: the number itself when there is no unit, otherwise the
  // unit's text.
  if (row.unit[0] == '\0') {
    number(channels, row.picture, value, NumberEnding::EndLine);
  } else {
    number(channels, row.picture, value, NumberEnding::Stay);
    line(channels, row.unit);
  }
}

void profileLines(OutputChannels& channels, const ServerProfile& profile) {
  emptyLines(channels, 5);
  line(channels, std::string(29, ' ') + "System Profile:");
  emptyLines(channels, 2);
  for (const ProfileLine& row : kProfileLines) profileLine(channels, row, profile);
  emptyLines(channels, 2);
  line(channels, "Additional RAM is used for Cache Buffers (!)");
  line(channels, "\f");
}

}  // namespace

void writeReport(OutputChannels& channels, OutputDestination destination,
                 const std::string& customerName, const RamRequirement& requirement,
                 const ServerProfile& profile) {
  // Returns before the channel is opened, so Screen Only neither touches the printer nor creates a
  // file.
  if (!wantsReport(destination)) return;
  channels.openChannel(destination == OutputDestination::ScreenAndPrinter ? "lpt1:" : "quobex.txt",
                       kChannel);
  header(channels, customerName);
  requirementLines(channels, requirement);
  profileLines(channels, profile);
  channels.closeChannel(kChannel);
}

}  // namespace quobex
