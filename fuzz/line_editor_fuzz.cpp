// Feeds keys from the input to the line editor and checks what must hold
// after every line: the line's length and cursor, and the screen showing it.
//
// Input: byte 0 picks the prompt's row (1 to 20) and whether the keys come
// as redirected input (bit 7); byte 1 the prompt's column. Then the keys: a
// byte 0 with the byte after it is a special key (0, scan), and 0 followed
// by 255 is a pause (no key waiting); every other byte is an ordinary key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/line_input.h"
#include "console/line_item.h"
#include "console/line_test_keys.h"
#include "support/scripted_keys.h"

namespace {

using namespace quobex;

constexpr std::uint8_t kPauseScan = 255;

void check(bool condition) {
  if (!condition) std::abort();
}

// The keys wait in runs, each run ended by a pause mark.
void addKeys(testing::PacedKeys& keys, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.addWaiting(KeyPair{data[i], 0});
      continue;
    }
    if (i + 1 == size) break;
    const std::uint8_t scan = data[++i];
    if (scan == kPauseScan) {
      keys.pause();
    } else {
      keys.addWaiting(KeyPair{0, scan});
    }
  }
}

// The line, as far as it lies on the screen: the prompt was placed where no
// line of 255 characters reaches the bottom row, so nothing scrolled.
void checkShown(const TextScreen& screen, const EditLine& line) {
  check(line.characters.size() <= kMaxLineLength);
  check(line.cursor <= line.characters.size());
  check(line.characters.find('\0') == std::string::npos);
  int offset = (line.start.row - 1) * kScreenColumns + (line.start.column - 1);
  for (const char c : line.characters) {
    const Cell& cell = screen.image().cells[static_cast<std::size_t>(offset++)];
    check(cell.character == static_cast<std::uint8_t>(c));
  }
}

void runLine(TextScreen& screen, KeyReader& reader, int row, int column) {
  screen.placeCursor(row, column, 1, 1, 12);
  EditLine line = startLine(screen, "  Type customer's name: ");
  editLine(screen, reader, line);
  checkShown(screen, line);
  if (const auto item = takeTextItem(line.characters))
    check(item->size() <= line.characters.size());
}

void runReadLine(TextScreen& screen, KeyReader& reader) {
  std::string target = "former";
  readLineWithPrompt(screen, reader, "  Type customer's name: ", target);
  check(target.size() <= kMaxLineLength);
}

template <typename Keys>
void drive(Keys& keys, int row, int column) {
  MemoryDisplay display;
  TextScreen screen{display};
  KeyReader reader{keys, screen};
  try {
    runLine(screen, reader, row, column);
    for (;;) runReadLine(screen, reader);
  } catch (const ProgramEnd& end) {
    // A break, or the keys ran out (failure 62): the expected ends.
    check(end.cause == EndCause::Break ||
          (end.cause == EndCause::Failure && end.number == failure::kInputPastEnd));
  }
  const CursorPosition at = screen.cursorPosition();
  check(at.row >= 1 && at.row <= kScreenRows && at.column >= 1 && at.column <= kScreenColumns + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int row = 1 + data[0] % 20;
  const int column = 1 + data[1] % 80;
  if (data[0] & 0x80) {
    quobex::testing::ScriptedKeys keys;
    keys.setRedirected(true);
    keys.type(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    drive(keys, row, column);
  } else {
    quobex::testing::PacedKeys keys;
    addKeys(keys, data + 2, size - 2);
    drive(keys, row, column);
  }
  return 0;
}
