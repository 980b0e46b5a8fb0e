// Prints the program's screen as text, drawn by the program itself on an
// in-memory screen: the typical calculation, with its result showing. The
// README's picture of the screen comes from here (scripts/readme-picture).
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "console/display.h"
#include "console/key_source.h"
#include "platform/system/cp437.h"

namespace {

using namespace quobex;

constexpr std::uint8_t kDown = 80, kRight = 77;

// The keys of the picture, all typed ahead; the input ends after the last.
class TypedAheadKeys final : public KeySource {
 public:
  explicit TypedAheadKeys(std::vector<KeyPair> keys) : keys_(std::move(keys)) {}

  bool isRedirectedInput() const override { return false; }
  bool keyWaiting() override { return next_ < keys_.size(); }
  bool waitForKey() override { return keyWaiting(); }
  std::optional<KeyPair> takeKey() override {
    if (!keyWaiting()) return std::nullopt;
    return keys_[next_++];
  }
  void discardWaiting() override { next_ = keys_.size(); }

 private:
  std::vector<KeyPair> keys_;
  std::size_t next_ = 0;
};

// The customer's name, the drive raised to 100 MB, ENTER and yes.
std::vector<KeyPair> typicalCalculation() {
  std::vector<KeyPair> keys;
  for (const char c : std::string_view("Acme Widgets\r"))
    keys.push_back({static_cast<std::uint8_t>(c), 0});
  for (int i = 0; i < 3; ++i) keys.push_back({0, kDown});
  for (int i = 0; i < 4; ++i) keys.push_back({0, kRight});
  keys.push_back({'\r', 0});
  keys.push_back({'y', 0});
  return keys;
}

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
  TypedAheadKeys keys{typicalCalculation()};
  KeyReader reader{keys, screen};
  Services services{
      screen, reader,
      [](OutputDestination, const std::string&, const RamRequirement&, const ServerProfile&) {}};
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
