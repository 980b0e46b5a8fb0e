/*
 * Runs the form from its first drawing to its end. runUntilEnd calls runProgram, which resets the
 * state, draws the screen and then handles one key after another in a loop without an exit, so
 * that only an exception leaves it; runUntilEnd turns whatever it catches into a ProgramEnd. An
 * arrow key changes the field or its value in place, while a calculation is followed by a full
 * redraw from the shared ProgramState.
 */
#include "app/main_loop.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "app/form.h"
#include "app/name_dialog.h"

namespace quobex {

namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kRuleCharacter = 205;

// A text with blanks before and after it, or a run of one character, made
// when the program is built: a redraw copies it and allocates nothing.
template <std::size_t before, std::size_t after, std::size_t length>
constexpr std::array<char, before + length - 1 + after> padded(const char (&text)[length]) {
  // length counts the literal's closing zero, which is left out: "QUOBEX" with 15 and 24 blanks
  // makes 15 + 6 + 24 = 45 characters.
  std::array<char, before + length - 1 + after> line{};
  std::fill(line.begin(), line.end(), ' ');
  std::copy(text, text + length - 1, line.begin() + before);
  return line;
}

template <std::size_t length>
constexpr std::array<char, length> repeated(char c) {
  std::array<char, length> line{};
  std::fill(line.begin(), line.end(), c);
  return line;
}

// The view points into the array, so it may be taken only of one that outlives it, as the
// constants below do.
template <std::size_t length>
constexpr std::string_view view(const std::array<char, length>& line) {
  return {line.data(), line.size()};
}

constexpr auto kTitleLine = padded<15, 24>("QUOBEX");
constexpr auto kFromLine = padded<16, 25>("from");
constexpr auto kMakerLine = padded<15, 15>("BRENDAVIK");
constexpr auto kRuleLine = [] {
  auto line = repeated<75>(static_cast<char>(kRuleCharacter));
  line.front() = ' ';
  line.back() = ' ';
  return line;
}();
constexpr auto kBlankFrameRow = repeated<75>(' ');

void drawTitle(TextScreen& screen) {
  screen.setColours(0, 7);
  screen.clearScreen();
  screen.placeCursor(2, 20, 0);
  screen.writeLine(view(kTitleLine));
  screen.placeCursor(3, 20, 0);
  screen.setColours(9, 7);
  screen.writeLine(view(kFromLine));
  screen.setColours(7, 8);
  screen.placeCursor(4, 19, 0);
  screen.writeLine(view(kMakerLine));
}

// Blanks rows 12 to 20, so it has to run before drawFormRows writes in them. The colours set here
// are the ones the form's rows are then written in.
void drawFrame(TextScreen& screen) {
  screen.setColours(15, 1, 4);
  screen.setColours(14);
  screen.placeCursor(11, 3, 1, 1, 12);
  screen.writeLine(view(kRuleLine));
  for (int row = 12; row <= 20; ++row) {
    screen.placeCursor(row, 3, 0);
    screen.writeLine(view(kBlankFrameRow));
  }
  screen.placeCursor(12, 20, 1, 1, 12);
}

}  // namespace

void startProgram(TextScreen& screen, ProgramState& state) {
  screen.setKeyLine(false);
  screen.clearScreen();
  state = ProgramState{};
  screen.selectColourText();
  // Set after the reset above, which would overwrite it.
  state.firstPass = true;
}

void drawScreen(Services& services, ProgramState& state) {
  TextScreen& screen = services.screen;
  drawTitle(screen);
  drawFrame(screen);
  drawFormRows(screen, state.profile, state.destinationText, state.valueTexts);
  // The name is asked on the first drawing only, not on the redraws that follow a calculation.
  if (state.firstPass) {
    askCustomerName(screen, services.keys, 20, state.customerName);
    state.firstPass = false;
  }
  drawHelpBox(screen);
  // The help box left its own colours set; the values the arrow keys rewrite next belong in the
  // form's.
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
      // This case has no return of its own: were stopProgram to come back, control would run on
      // into the arrow keys.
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
  // stepValue writes at the cursor without placing it, so the cursor has to be put on the value
  // before each key.
  services.screen.placeCursor(kFirstFormRow + state.currentField, kValueColumn);
  const std::string key = services.keys.pollUntilKey();
  // Only the last byte decides, so a key that comes as several bytes is known by its last one. The
  // key must not be empty, as back() needs a character.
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
  // Works byte by byte: a line break becomes one question mark, a two-byte UTF-8 letter two.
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
    // bad_alloc is itself a std::exception, so its handler has to stand before that one to be
    // reached.
    return ProgramEnd{EndCause::Failure, failure::kOutOfMemory,
                      std::string(failureText(failure::kOutOfMemory)), CallSite::at(0, 0), 0};
  } catch (const std::exception& exception) {
    return unexpectedEnd(exception.what());
  } catch (...) {
    return unexpectedEnd("an exception of unknown type");
  }
}

}  // namespace quobex
