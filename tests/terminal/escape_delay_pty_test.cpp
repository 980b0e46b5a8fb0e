// A key sequence held apart after its ESC, as over a slow link: within the
// ESC delay it is one key, past it the ESC is ESCAPE. ESCDELAY sets the
// delay in milliseconds.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/pty_program.h"

namespace quobex {
namespace {

using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtyProgram;

struct SlowKey {
  std::string escapeDelay;  // ESCDELAY, empty for none
  bool oneKey;              // RIGHT steps the users; else ESCAPE ends the program
};

TEST(EscapeDelayPtyTest, RightArrowSplitAfterItsEscapeBy60Ms) {
  const SlowKey cases[] = {{"", true}, {"200", true}, {"20", false}};
  for (const SlowKey& c : cases) {
    SCOPED_TRACE("ESCDELAY=" + c.escapeDelay);
    PtyOptions options;
    if (!c.escapeDelay.empty()) options.environment = {"ESCDELAY=" + c.escapeDelay};
    PtyProgram program(80, 25, nullptr, options);
    ASSERT_TRUE(program.waitFor("customer's name") && program.waitFor(testing::kFrameEnd));
    program.send("Bob\r");
    ASSERT_TRUE(program.waitFor("Move to next field") && program.waitFor(testing::kFrameEnd));
    program.send("\x1b");
    std::this_thread::sleep_for(60ms);
    program.send("[C");
    if (c.oneKey) {
      EXPECT_TRUE(program.waitForScreen("[   9 ]")) << "RIGHT did not step the users";
      testing::expectEscapeEndsCleanly(program);
    } else {
      const int status = program.waitForEnd();
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

}  // namespace
}  // namespace quobex
