/*
 * Builds the ProgramEnd values that are thrown to end the program, and turns one back into an exit
 * status and a one-line message. The raise and stop functions differ in the cause and the fields
 * they fill. Each end owns a copy of its text, so it stays valid while the exception travels up to
 * its handler.
 */
#include "console/failure.h"

#include <array>

namespace quobex {

namespace {

// The texts held in the rows, so the table holds no pointers and needs no
// relocation when the program is loaded.
struct Message {
  int number;
  // Fits the longest text, "String formula too complex": 26 characters and the closing zero.
  char text[27];
};

// The count must match the rows: a spare row would be number 0 with an empty text, and
// failureText(0) would find it.
constexpr std::array<Message, 22> kMessages{{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {77, "Old report not restored"},
}};

}  // namespace

std::string CallSite::text() const {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string text;
  for (unsigned word : {unsigned{area}, unsigned{offset}}) {
    if (!text.empty()) text += ':';
    // Four digits from the highest down, so 0x01AF gives "01AF".
    for (int shift = 12; shift >= 0; shift -= 4) text += kHexDigits[(word >> shift) & 0x0F];
  }
  return text;
}

std::string_view failureText(int number) {
  for (const Message& message : kMessages) {
    // The view points into the constant table, so it never dangles.
    if (message.number == number) return message.text;
  }
  return "Unprintable error";
}

void raiseFailure(int number, CallSite site) {
  throw ProgramEnd{EndCause::Failure, number, std::string(failureText(number)), site, 0};
}

void raiseInternalFailure(std::string_view text, CallSite site) {
  throw ProgramEnd{EndCause::Internal, 0, std::string(text), site, 0};
}

void raiseStartupFailure(std::string_view text) {
  throw ProgramEnd{EndCause::Startup, 0, std::string(text), CallSite::at(0, 0), 0};
}

void raiseTerminalRefusal(std::string_view text) {
  ProgramEnd end{EndCause::Startup, 0, std::string(text), CallSite::at(0, 0), 0};
  end.aloneOnItsLine = true;
  throw end;
}

void stopProgram() { throw ProgramEnd{EndCause::Normal, 0, {}, CallSite::at(0, 0), 0}; }

void stopOnBreak() { throw ProgramEnd{EndCause::Break, 0, "*Break*", CallSite::at(0, 0), 0}; }

void stopOnSignal(int signal) {
  throw ProgramEnd{EndCause::Signal, 0, {}, CallSite::at(0, 0), signal};
}

int exitStatusFor(const ProgramEnd& end) {
  switch (end.cause) {
    case EndCause::Normal:
      return 0;
    case EndCause::Failure:
      // An exit status keeps eight bits: 256 passed through would read as 0, a normal end.
      return end.number >= 1 && end.number <= 255 ? end.number : 255;
    case EndCause::Internal:
    case EndCause::Startup:
      return 255;
    case EndCause::Break:
      return 130;
    case EndCause::Signal:
      // For example, SIGTERM (15) gives 143.
      return 128 + end.signal;
  }
  return 255;
}

std::string longFailureLine(const ProgramEnd& end) {
  return end.text + " in " + "module " + "QUOBEX3 " + " at address " + end.site.text();
}

}  // namespace quobex
