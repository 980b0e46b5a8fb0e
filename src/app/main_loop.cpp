#include "app/main_loop.h"

#include <exception>
#include <new>
#include <string>

#include "app/form.h"
#include "app/name_dialog.h"

namespace quobex {

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kRuleCharacter = 205;

std::string padded(int before, std::string_view text, int after) {
  return std::string(before, ' ') + std::string(text) + std::string(after, ' ');
}

void drawTitle(TextScreen& screen) {
  screen.setColours(0, 7);
  screen.clearScreen();
  screen.placeCursor(2, 20, 0);
  screen.writeLine(padded(15, "QUOBEX", 24));
  screen.placeCursor(3, 20, 0);
  screen.setColours(9, 7);
  screen.writeLine(padded(16, "from", 25));
  screen.setColours(7, 8);
  screen.placeCursor(4, 19, 0);
  screen.writeLine(padded(15, "BRENDAVIK", 15));
}

void drawFrame(TextScreen& screen) {
  screen.setColours(15, 1, 4);
  screen.setColours(14);
  screen.placeCursor(11, 3, 1, 1, 12);
  screen.writeLine(" " + std::string(73, static_cast<char>(kRuleCharacter)) + " ");
  for (int row = 12; row <= 20; ++row) {
    screen.placeCursor(row, 3, 0);
    screen.writeLine(std::string(75, ' '));
  }
  screen.placeCursor(12, 20, 1, 1, 12);
}

}  // namespace

void startProgram(TextScreen& screen, ProgramState& state) {
  screen.setKeyLine(false);
  screen.clearScreen();
  state = ProgramState{};
  screen.selectColourText();
  state.firstPass = true;
}

void drawScreen(Services& services, ProgramState& state) {
  TextScreen& screen = services.screen;
  drawTitle(screen);
  drawFrame(screen);
  drawFormRows(screen, state.profile, state.destinationText);
  if (state.firstPass) {
    askCustomerName(screen, services.keys, 20, state.customerName);
    state.firstPass = false;
  }
  drawHelpBox(screen);
  screen.setColours(14, 1, 4);
}

namespace {

// Asks, calculates and shows the answer; the answer is on the display before
// the report goes to the slower printer or file.
void calculate(Services& services, ProgramState& state) {
  const ReportWriter showThenWrite =
      [&services](OutputDestination destination, const std::string& customerName,
                  const RamRequirement& requirement, const ServerProfile& profile) {
        services.screen.present();
        services.writeReport(destination, customerName, requirement, profile);
      };
  confirmAndShow(services.screen, services.keys, state.profile, state.destination,
                 state.customerName, showThenWrite);
}

// Acts on one key code; false when the screen must be drawn again.
bool dispatchKey(Services& services, ProgramState& state, std::uint8_t keyCode) {
  switch (keyCode) {
    case kEnter:
      calculate(services, state);
      return false;
    case kEscape:
      services.screen.clearScreen();
      stopProgram();  // never returns: ends the program
    case kKeyUp:
    case kKeyDown:
      moveField(keyCode, state.currentField);
      return true;
    case kKeyLeft:
    case kKeyRight:
      stepValue(services.screen, keyCode, state);
      return true;
    default:
      return true;
  }
}

}  // namespace

void handleNextKey(Services& services, ProgramState& state) {
  services.screen.placeCursor(kFirstFormRow + state.currentField, kValueColumn);
  const std::string key = services.keys.pollUntilKey();
  const auto keyCode = static_cast<std::uint8_t>(key.back());
  if (!dispatchKey(services, state, keyCode)) drawScreen(services, state);
}

void runProgram(Services& services, ProgramState& state) {
  startProgram(services.screen, state);
  drawScreen(services, state);
  for (;;) handleNextKey(services, state);
}

namespace {

// Printable ASCII only: the text reaches the screen and the failure line.
std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown;
}

ProgramEnd unexpectedEnd(std::string_view what) {
  return ProgramEnd{EndCause::Internal, 0, "Internal error: " + printable(what), CallSite::at(0, 0),
                    0};
}

}  // namespace

ProgramEnd runUntilEnd(Services& services, ProgramState& state) {
  try {
    runProgram(services, state);
  } catch (const ProgramEnd& end) {
    return end;
  } catch (const std::bad_alloc&) {
    return ProgramEnd{EndCause::Failure, failure::kOutOfMemory,
                      std::string(failureText(failure::kOutOfMemory)), CallSite::at(0, 0), 0};
  } catch (const std::exception& exception) {
    return unexpectedEnd(exception.what());
  } catch (...) {
    return unexpectedEnd("an exception of unknown type");
  }
}

}  // namespace quobex
