// Prints the program's screen as text, drawn by the program itself on an
// in-memory screen: the typical calculation, with its result showing. The
// README's picture of the screen comes from here (scripts/readme-picture).
#include <cstdio>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "console/display.h"
#include "platform/cp437.h"
#include "support/scripted_keys.h"

namespace {

using namespace quobex;

constexpr std::uint8_t kDown = 80, kRight = 77;

std::string rowText(const ScreenImage& image, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += cp437Glyph(image.at(row, column).character);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int main() {
  MemoryDisplay display;
  TextScreen screen{display};
  testing::ScriptedKeys keys;
  KeyReader reader{keys, screen};
  keys.type("Acme Widgets\r");
  for (int i = 0; i < 3; ++i) keys.special(kDown);
  for (int i = 0; i < 4; ++i) keys.special(kRight);
  keys.type("\ry");
  Services services{screen, reader,
                    [](int, const std::string&, const RamRequirement&, const ServerProfile&) {}};
  ProgramState state;
  try {
    runProgram(services, state);
  } catch (const ProgramEnd&) {
    // The keys ran out while the result waits for a key: that is the picture.
  }
  for (int row = 1; row <= kScreenRows; ++row)
    std::printf("%s\n", rowText(screen.image(), row).c_str());
  return 0;
}
