/*
 * Feeds scripted key pairs to a KeyReader and checks the strings it hands back: one character for
 * an ordinary key, two for a special key, none when a poll finds nothing or drops the key. A test
 * queues its keys and then polls or waits. Waiting with no scripted keys left, or reading past the
 * end of redirected input, ends in a thrown ProgramEnd.
 */
#include "console/key_reader.h"

#include <gtest/gtest.h>

#include "support/scripted_keys.h"

namespace quobex {
namespace {

using testing::ScriptedKeys;

const std::string kNone;
// Built from a braced list because a literal that starts with a zero byte would come out as an
// empty string; special(72) holds the bytes 0 and 72.
std::string special(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

class KeyReaderTest : public ::testing::Test {
 protected:
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
};

TEST_F(KeyReaderTest, PollGivesOrdinaryAndListedSpecialKeys) {
  struct Case {
    KeyPair key;
    std::string text;
  };
  const Case cases[] = {
      {{13, 28}, "\r"},       {{27, 1}, "\x1B"},      {{'H', 35}, "H"},
      {{0, 72}, special(72)}, {{0, 59}, special(59)}, {{0, 140}, special(140)},
      {{0, 3}, special(3)},   {{0, 15}, special(15)}, {{0, 14}, kNone},
      {{0, 141}, kNone},      {{0, 76}, kNone},       {{253, 0}, kNone},
      {{224, 72}, kNone},     {{240, 0}, kNone},      {{130, 0}, "\x82"},
  };
  for (const auto& c : cases) {
    keys.push(c.key);
    EXPECT_EQ(reader.pollKey(), c.text) << int(c.key.character) << "/" << int(c.key.scan);
  }
  EXPECT_EQ(reader.pollKey(), kNone);
}

// A dropped key uses up its poll, so the A behind it comes on the second call; CTRL+BREAK, in the
// next test, is skipped within the same poll.
TEST_F(KeyReaderTest, DroppedKeyTakesAPollOfItsOwn) {
  keys.special(14);  // ALT+BACKSPACE
  keys.type("A");
  EXPECT_EQ(reader.pollKey(), kNone);
  EXPECT_EQ(reader.pollKey(), "A");
}

TEST_F(KeyReaderTest, CtrlBreakNeverReachesThePoll) {
  keys.push(kCtrlBreak);
  keys.type("A");
  EXPECT_EQ(reader.pollKey(), "A");
  keys.push(kCtrlBreak);
  EXPECT_EQ(reader.pollKey(), kNone);
}

TEST_F(KeyReaderTest, WaitKeyTurnsCtrlBreakIntoCtrlC) {
  keys.push(kCtrlBreak);
  keys.type("\x03");
  EXPECT_TRUE(reader.keyWaiting());
  EXPECT_EQ(reader.waitKey(), "\x03");
  EXPECT_EQ(reader.waitKey(), "\x03");
}

TEST_F(KeyReaderTest, KeyWaitingSkipsKeysThePollWouldDrop) {
  keys.special(14);
  keys.push({253, 0});
  EXPECT_FALSE(reader.keyWaiting());
  keys.special(14);
  keys.type("x");
  EXPECT_TRUE(reader.keyWaiting());
  EXPECT_EQ(reader.waitKey(), "x");
}

TEST_F(KeyReaderTest, KeysTypedAheadComeInOrder) {
  keys.type("abc");
  EXPECT_EQ(reader.pollKey(), "a");
  EXPECT_EQ(reader.pollKey(), "b");
  EXPECT_EQ(reader.pollKey(), "c");
}

TEST_F(KeyReaderTest, PollUntilKeyPresentsTheScreenBeforeWaiting) {
  keys.special(14);
  keys.type("z");
  EXPECT_EQ(reader.pollUntilKey(), "z");
  const int before = display.presents();
  // The inner catch checks the cause and throws again, since EXPECT_THROW looks only at the type.
  EXPECT_THROW(
      {
        try {
          reader.pollUntilKey();
        } catch (const ProgramEnd& end) {
          EXPECT_EQ(end.cause, EndCause::Normal);
          throw;
        }
      },
      ProgramEnd);
  EXPECT_EQ(display.presents(), before + 1);
}

TEST_F(KeyReaderTest, RedirectedBytesAreTakenAsTheyStand) {
  keys.setRedirected(true);
  KeyReader bytes{keys, screen};
  keys.push({0, kRedirectedScan});
  keys.push({253, kRedirectedScan});
  EXPECT_EQ(bytes.pollKey(), std::string(1, '\0'));
  EXPECT_EQ(bytes.pollKey(), "\xFD");
  try {
    bytes.pollKey();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Normal);
  }
}

// The same end of input that ends the program normally from a poll is a failure from a wait.
TEST_F(KeyReaderTest, EndOfRedirectedInputDuringWaitKeyIsFailure62) {
  keys.setRedirected(true);
  KeyReader bytes{keys, screen};
  try {
    bytes.waitKey();
    FAIL();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    EXPECT_EQ(end.number, 62);
  }
}

}  // namespace
}  // namespace quobex
