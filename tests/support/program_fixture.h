// Runs the program's main loop on an in-memory screen with scripted keys; the
// run ends when the keys run out.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

namespace quobex::testing {

struct ReportCall {
  OutputDestination destination;
  std::string customerName;
  RamRequirement requirement;
  ServerProfile profile;
  std::string shownResultRow;  // row 22 as the display shows it when the report starts
};

class ProgramFixture : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  std::vector<ReportCall> reports;
  Services services{screen, reader,
                    [this](OutputDestination destination, const std::string& name,
                           const RamRequirement& requirement, const ServerProfile& profile) {
                      reports.push_back({destination, name, requirement, profile,
                                         rowText(display.shown(), 22, 20, 65)});
                    }};
  ProgramState state;

  // Starts the program and draws the first pass (which asks for the name).
  void begin() {
    startProgram(screen, state);
    drawScreen(services, state);
  }

  // Runs the key loop until the keys are used up; returns how it ended.
  ProgramEnd handleQueuedKeys() {
    try {
      for (;;) handleNextKey(services, state);
    } catch (const ProgramEnd& end) {
      return end;
    }
  }

  // The whole program from its start: the name, then the keys queued.
  ProgramEnd run() {
    try {
      runProgram(services, state);
    } catch (const ProgramEnd& end) {
      return end;
    }
  }

  // The first pass asks for the customer's name: ENTER answers it.
  void answerName(const std::string& name = "") {
    keys.type(name);
    keys.type("\r");
  }

  void arrow(std::uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) keys.special(scan);
  }

  std::string text(int row, int first, int last) {
    return rowText(screen.image(), row, first, last);
  }
};

}  // namespace quobex::testing
