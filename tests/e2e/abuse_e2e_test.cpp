// The program in a real terminal under conditions a user meets: what is left
// for the shell once it ended.
#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/tmux_session.h"

namespace quobex {
namespace {

using testing::fileBytes;
using testing::TmuxSession;

// With the keys from /dev/null the program ends at once, the input past its
// end while the name is read (failure 62); whatever the terminal then still
// holds as input is what the shell would read as typed.
TEST(AbuseInTerminal, NothingIsLeftForTheShellToRead) {
  if (!testing::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // The status is the program's, kept across the commands that follow it.
  const std::string command = std::string("sh -c '") + QUOBEX_BINARY +
                              " < /dev/null; status=$?; stty -icanon -echo min 0 time 10;"
                              " cat > left-for-the-shell; stty sane; exit $status'";
  TmuxSession session(command);
  EXPECT_EQ(session.waitForExit(std::chrono::seconds(10)), 62);
  EXPECT_EQ(fileBytes(session.directory() + "/left-for-the-shell"), "");
}

}  // namespace
}  // namespace quobex
