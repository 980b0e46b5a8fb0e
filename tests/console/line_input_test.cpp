// Reading one line at a prompt: the text item stored, the refused line and
// the prompt again.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/scripted_keys.h"
#include "support/text_items.h"

namespace quobex {
namespace {

using testing::rowText;
using testing::ScriptedKeys;

constexpr std::string_view kPrompt = "  Type customer's name: ";

class ReadLine : public ::testing::Test {
 protected:
  // Members are built in declaration order, so display must come before screen, and keys and
  // screen before reader, which takes both.
  MemoryDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  KeyReader reader{keys, screen};
  std::string target = "former";

  void SetUp() override {
    screen.setColours(3, 4);
    screen.placeCursor(7, 20, 1, 1, 12);
  }
  void read() { readLineWithPrompt(screen, reader, kPrompt, target); }
  std::string text(int row, int first, int last) {
    return rowText(screen.image(), row, first, last);
  }
};

TEST_F(ReadLine, StoresTheItemAndEndsTheLine) {
  for (const testing::TextItemLine& c : testing::kTextItemLines) {
    screen.placeCursor(7, 20);
    // Put back before each case, so that an item stored by the previous one cannot pass for this
    // one's result.
    target = "former";
    keys.type(c.line);
    keys.type("\r");
    read();
    EXPECT_EQ(target, c.item) << c.line;
    EXPECT_EQ(screen.cursorPosition(), (CursorPosition{8, 1})) << c.line;
    EXPECT_EQ(keys.left(), 0u);
  }
}

TEST_F(ReadLine, CommaGivesRedoFromStartAndThePromptAgain) {
  keys.type("Smith, John\r");
  keys.type("\"Smith, John\"\r");
  read();
  EXPECT_EQ(target, "Smith, John");
  // The prompt's 24 characters fill columns 20 to 43 and the question mark and space 44 and 45, so
  // the answer starts at 46.
  EXPECT_EQ(text(7, 46, 56), "Smith, John");
  EXPECT_EQ(text(8, 1, 80), std::string(80, ' '));
  EXPECT_EQ(text(9, 1, 16), "Redo from start ");
  EXPECT_EQ(text(10, 1, 39), std::string(kPrompt) + "? \"Smith, John\"");
  EXPECT_EQ(screen.image().at(9, 1).attribute, 0x43);
  EXPECT_EQ(screen.cursorPosition(), (CursorPosition{11, 1}));
}

TEST_F(ReadLine, RefusedLinesKeepTheTargetAndStartAfresh) {
  // The second attempt starts empty and in overwrite mode.
  keys.type("a,b\r");
  keys.special(82);  // INSERT, then refused again
  keys.type("x,\r");
  keys.type("yz");
  keys.special(71);  // HOME
  // HOME puts the cursor on the y, and Q replaces it. Had insert mode outlived the refused line,
  // the result would be Qyz.
  keys.type("Q\r");
  read();
  EXPECT_EQ(target, "Qz");
  // Each refusal puts the next prompt three rows lower: 7, 10, then 13.
  EXPECT_EQ(text(13, 1, 30), std::string(kPrompt) + "? Qz  ");
}

TEST_F(ReadLine, TargetIsUnchangedWhenTheProgramEndsMidLine) {
  // One refused line, then one without its Enter: neither may reach target.
  keys.type("a,b\rAnn");
  EXPECT_THROW(read(), ProgramEnd);
  EXPECT_EQ(target, "former");
}

}  // namespace
}  // namespace quobex
