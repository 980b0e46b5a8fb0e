// How a run of the program ends when something nobody expected is thrown
// on the way: the end says what it was.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "app/form.h"
#include "support/scripted_keys.h"

namespace quobex {
namespace {

// The whole program on an in-memory screen: the name, then "Screen &
// Printer" and a calculation whose report writer fails as given.
ProgramEnd runUntilTheReportFails(const std::function<void()>& fail) {
  MemoryDisplay display;
  TextScreen screen(display);
  testing::ScriptedKeys keys;
  KeyReader reader(keys, screen);
  Services services{screen, reader,
                    [&fail](OutputDestination, const std::string&, const RamRequirement&,
                            const ServerProfile&) { fail(); }};
  keys.type("Ada\r");
  for (int i = 0; i < 7; ++i) keys.special(kKeyDown);
  keys.special(kKeyRight);
  keys.type("\ry");
  ProgramState state;
  return runUntilEnd(services, state);
}

TEST(UnexpectedEndTest, IsAnInternalFailureThatSaysWhatItWas) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    EndCause cause;
    int number;
    std::string text;
  };
  const Case cases[] = {
      {"a standard exception", [] { throw std::length_error("basic_string::append"); },
       EndCause::Internal, 0, "Internal error: basic_string::append"},
      {"its text kept to what a screen shows", [] { throw std::runtime_error("bad\tbyte\xff"); },
       EndCause::Internal, 0, "Internal error: bad?byte?"},
      {"no standard exception", [] { throw 42; }, EndCause::Internal, 0,
       "Internal error: an exception of unknown type"},
      {"no memory left", [] { throw std::bad_alloc(); }, EndCause::Failure, failure::kOutOfMemory,
       "Out of memory"},
      {"a failure of the program's own", [] { raiseFailure(failure::kDiskFull); },
       EndCause::Failure, failure::kDiskFull, "Disk full"},
  };
  for (const Case& c : cases) {
    const ProgramEnd end = runUntilTheReportFails(c.fail);
    EXPECT_EQ(end.cause, c.cause) << c.name;
    EXPECT_EQ(end.number, c.number) << c.name;
    EXPECT_EQ(end.text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace quobex
