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
#include <string_view>

#include "console/line_input.h"
#include "console/line_item.h"
#include "support/line_test_keys.h"
#include "support/scripted_keys.h"

namespace {

using namespace quobex;

constexpr std::uint8_t kPauseScan = 255;

void check(bool condition) {
  if (!condition) std::abort();
}

// The keys wait in runs, each run ended by a pause mark.
void addKeys(testing::ScriptedKeys& keys, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.push(KeyPair{data[i], 0});
      continue;
    }
    if (i + 1 == size) break;
    const std::uint8_t scan = data[++i];
    if (scan == kPauseScan) {
      keys.pause();
    } else {
      keys.push(KeyPair{0, scan});
    }
  }
}

constexpr std::string_view kPrompt = "  Type customer's name: ";
constexpr std::string_view kPromptEnd = "? ";
constexpr int kLastScrollRow = kScreenRows - 1;

int offsetOf(const CursorPosition& at) { return (at.row - 1) * kScreenColumns + (at.column - 1); }

const Cell& cellAt(const TextScreen& screen, int offset) {
  check(offset >= 0 && offset < kLastScrollRow * kScreenColumns);
  return screen.image().cells[static_cast<std::size_t>(offset)];
}

// The row of the cell where ENTER was pressed: the cell of the cursor index,
// counted from the cell where the line starts.
int enterRow(const EditLine& line, const CursorPosition& start) {
  return (offsetOf(start) + static_cast<int>(line.cursor)) / kScreenColumns + 1;
}

void checkCharacters(const TextScreen& screen, int offset, std::string_view characters) {
  for (const char c : characters)
    check(cellAt(screen, offset++).character == static_cast<std::uint8_t>(c));
}

void checkBlankToRow24(const TextScreen& screen, int offset) {
  for (; offset < kLastScrollRow * kScreenColumns; ++offset)
    check(cellAt(screen, offset) == Cell{});
}

// The prompt stands on row 20 at the lowest, so the line starts at row 21,
// column 27 at the latest, and even a line of 255 characters with the
// cursor after it ends on row 24: the editing never scrolls. The line end
// after ENTER does, by one row, when ENTER was pressed on row 24; the line
// then shows one row higher. What must show: the prompt and "? " right
// before the line, the line's characters, and blanks from its end to the
// end of row 24 (whatever the editing wrote beyond the end it blanked
// again); the cursor at column 1 of the row below the cell of ENTER.
void checkShown(const TextScreen& screen, const EditLine& line, const CursorPosition& lineStart) {
  check(line.characters.size() <= kMaxLineLength);
  check(line.cursor <= line.characters.size());
  check(line.characters.find('\0') == std::string::npos);
  const int row = enterRow(line, lineStart);
  check(row <= kLastScrollRow);
  const bool scrolled = row == kLastScrollRow;
  check(screen.cursorPosition() == CursorPosition{scrolled ? row : row + 1, 1});
  const std::string before = std::string(kPrompt) + std::string(kPromptEnd);
  const int start = offsetOf(lineStart) - (scrolled ? kScreenColumns : 0);
  checkCharacters(screen, start - static_cast<int>(before.size()), before + line.characters);
  checkBlankToRow24(screen, start + static_cast<int>(line.characters.size()));
}

void runLine(TextScreen& screen, KeyReader& reader, int row, int column) {
  screen.placeCursor(row, column, 1, 1, 12);
  EditLine line = startLine(screen, kPrompt);
  const CursorPosition lineStart = screen.cursorPosition();
  editLine(screen, reader, line);
  checkShown(screen, line, lineStart);
  if (const auto item = takeTextItem(line.characters))
    check(item->size() <= line.characters.size());
}

void runReadLine(TextScreen& screen, KeyReader& reader) {
  std::string target = "former";
  readLineWithPrompt(screen, reader, kPrompt, target);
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
    quobex::testing::ScriptedKeys keys;
    addKeys(keys, data + 2, size - 2);
    drive(keys, row, column);
  }
  return 0;
}
