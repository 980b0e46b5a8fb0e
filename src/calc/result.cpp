/*
 * Asks for confirmation, then calculates, shows the answer on rows 22 and 23 and hands it to the
 * report writer if the destination wants one. Any key but ENTER, y or Y returns before anything is
 * calculated.
 */
#include "calc/result.h"

#include "console/picture.h"

namespace quobex {

namespace {

// Both pictures are read at build time, so showing a number does no parsing.
constexpr PictureReading kMegabytesPicture = readPicture(kMegabytesLine.picture);
constexpr PictureReading kKilobytesPicture = readPicture(kKilobytesLine.picture);
// As long as the question it wipes: 39 characters of text and 7 of " (y/n) ".
constexpr std::string_view kQuestionBlanks = "                                              ";
static_assert(kQuestionBlanks.size() == 46);

void askQuestion(TextScreen& screen) {
  screen.placeCursor(22, 20, 0);
  screen.setColours(15, 6);
  screen.writeText(" Ready to Calculate using these Values?");
  screen.setColours(31, 6);
  screen.writeLine(" (y/n) ");
}

void showRequirement(TextScreen& screen, const RamRequirement& requirement) {
  screen.writeText(kMegabytesLine.before);
  writeNumber(screen, kMegabytesPicture, requirement.megabytes, NumberEnding::Stay);
  screen.writeLine(kMegabytesLine.after);
  screen.placeCursor(23, 20, 0);
  screen.writeText(kKilobytesLine.before);
  writeNumber(screen, kKilobytesPicture, requirement.kilobytes, NumberEnding::Stay);
  screen.writeLine(kKilobytesLine.after);
}

}  // namespace

bool isYes(const std::string& answer) { return answer == "\r" || answer == "y" || answer == "Y"; }

void confirmAndShow(TextScreen& screen, KeyReader& keys, const ServerProfile& profile,
                    OutputDestination destination, const std::string& customerName,
                    const ReportWriter& writeReport) {
  askQuestion(screen);
  if (!isYes(keys.pollUntilKey())) return;

  // Still blinking: wipes the question to blank cells on brown.
  screen.placeCursor(22, 20, 0);
  screen.writeLine(kQuestionBlanks);
  screen.setColours(15, 6);
  // Writing the blanks moved the cursor, so it goes back for the megabytes line to take the
  // question's place.
  screen.placeCursor(22, 20, 0);

  const RamRequirement requirement = computeRamRequirement(profile);
  showRequirement(screen, requirement);
  if (wantsReport(destination)) writeReport(destination, customerName, requirement, profile);
  // The key's value is ignored; the wait keeps the answer on screen until the user has seen it,
  // since the caller draws the screen again afterwards.
  keys.pollUntilKey();
}

}  // namespace quobex
