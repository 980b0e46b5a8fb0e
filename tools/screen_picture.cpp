// Prints the program's screen as text, drawn by the program itself on an
// in-memory screen: the typical calculation, with its result showing. The
// README's picture of the screen comes from here (scripts/readme-picture).
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "console/display.h"
#include "platform/cp437.h"

namespace {

using namespace quobex;

// Keys typed ahead; when they run out the keyboard has nothing more to give.
class TypedAhead final : public KeySource {
 public:
  void type(std::string_view text) {
    for (const char c : text) keys_.push_back(KeyPair{static_cast<std::uint8_t>(c), 0});
  }
  void special(std::uint8_t scan, int times) {
    for (int i = 0; i < times; ++i) keys_.push_back(KeyPair{0, scan});
  }
  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override { return !keys_.empty(); }
  bool waitForKey() override { return !keys_.empty(); }
  std::optional<KeyPair> takeKey() override {
    if (keys_.empty()) return std::nullopt;
    const KeyPair key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void discardWaiting() override { keys_.clear(); }

 private:
  std::deque<KeyPair> keys_;
};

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
  TypedAhead keys;
  KeyReader reader{keys, screen};
  keys.type("Acme Widgets\r");
  keys.special(kDown, 3);
  keys.special(kRight, 4);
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
