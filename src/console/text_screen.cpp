#include "console/text_screen.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quobex {

namespace {

constexpr int kWidth = kScreenColumns;

static_assert(std::is_trivially_copyable_v<Cell> && sizeof(Cell) == 2 &&
              offsetof(Cell, character) == 0 && offsetof(Cell, attribute) == 1);

#if defined(__SSE2__)
void putSixteenCells(Cell* cells, const char* characters, __m128i attributes) {
  const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(sixteen, attributes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 8), _mm_unpackhi_epi8(sixteen, attributes));
}
#endif

// Fills cells with the characters of a run, all in one attribute: sixteen
// cells at a time where the processor interleaves bytes (the last sixteen
// again for the rest, overlapping what is already put), four at a time where
// the machine is little-endian (the four characters spread to every other
// byte, the attribute in the bytes between), the rest one by one.
void putCells(Cell* cells, std::string_view run, std::uint8_t attribute) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (run.size() >= 16) {
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    for (; i + 16 <= run.size(); i += 16) putSixteenCells(cells + i, run.data() + i, attributes);
    if (i < run.size()) {
      putSixteenCells(cells + run.size() - 16, run.data() + run.size() - 16, attributes);
    }
    return;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t attributes = 0x0100010001000100u * attribute;
    for (; i + 4 <= run.size(); i += 4) {
      std::uint32_t four = 0;
      std::memcpy(&four, run.data() + i, 4);
      std::uint64_t spread = four;
      spread = (spread | (spread << 16)) & 0x0000FFFF0000FFFFu;
      spread = (spread | (spread << 8)) & 0x00FF00FF00FF00FFu;
      spread |= attributes;
      std::memcpy(static_cast<void*>(cells + i), &spread, 8);
    }
  }
  for (; i < run.size(); ++i) cells[i] = Cell{static_cast<std::uint8_t>(run[i]), attribute};
}

#if defined(__SSE2__)
// Up to eight characters loaded from `at` and `last` (which may overlap),
// checked for 13 and put as cells.
template <typename Load, typename Store>
bool putTwoWithoutReturn(Cell* cells, const char* characters, std::size_t last, Load load,
                         Store store, std::uint8_t attribute) {
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i returns = _mm_set1_epi8('\r');
  const __m128i first = load(characters);
  const __m128i end = load(characters + last);
  const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(first, returns), _mm_cmpeq_epi8(end, returns));
  if (_mm_movemask_epi8(found) != 0) return false;
  store(cells, _mm_unpacklo_epi8(first, attributes));
  store(cells + last, _mm_unpacklo_epi8(end, attributes));
  return true;
}
#endif

// putCells for a run with no 13 in it, found out on the way: false, with
// some of the cells put, when it has one. Each block is looked at before it
// is put, so no cell past a 13 is touched. Runs of 4 to 15 go as two blocks
// of 4 or 8 from either end, sixteen or more sixteen at a time (the last
// sixteen again for the rest).
bool putCellsWithoutReturn(Cell* cells, std::string_view run, std::uint8_t attribute) {
#if defined(__SSE2__)
  const std::size_t size = run.size();
  if (size >= 16) {
    const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
    const __m128i returns = _mm_set1_epi8('\r');
    const auto put = [&](std::size_t at) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(run.data() + at));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, returns)) != 0) return false;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at),
                       _mm_unpacklo_epi8(sixteen, attributes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at + 8),
                       _mm_unpackhi_epi8(sixteen, attributes));
      return true;
    };
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
      if (!put(at) || !put(at + 16)) return false;
    }
    if (at + 16 <= size) {
      if (!put(at)) return false;
      at += 16;
    }
    return at == size || put(size - 16);
  }
  if (size >= 8) {
    return putTwoWithoutReturn(
        cells, run.data(), size - 8,
        [](const char* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); },
        [](Cell* at, __m128i eight) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), eight); },
        attribute);
  }
  if (size >= 4) {
    return putTwoWithoutReturn(
        cells, run.data(), size - 4,
        [](const char* at) {
          std::int32_t four = 0;
          std::memcpy(&four, at, sizeof four);
          return _mm_cvtsi32_si128(four);
        },
        [](Cell* at, __m128i four) { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), four); },
        attribute);
  }
#endif
  for (const char c : run) {
    if (c == '\r') return false;
  }
  putCells(cells, run, attribute);
  return true;
}

// Where the first 13 is, or npos: sixteen characters at a time where the
// processor compares bytes in parallel (the last sixteen for the rest).
// Most texts have none.
std::size_t findReturn(std::string_view text) {
#if defined(__SSE2__)
  if (text.size() >= 16) {
    const __m128i returns = _mm_set1_epi8('\r');
    const auto returnsAt = [&](std::size_t at) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, returns)));
    };
    for (std::size_t i = 0;; i += 16) {
      const std::size_t at = std::min(i, text.size() - 16);
      if (const unsigned found = returnsAt(at); found != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(found));
      }
      if (at + 16 == text.size()) return std::string_view::npos;
    }
  }
#endif
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') return i;
  }
  return std::string_view::npos;
}

// Fills whole rows of cells with one cell, eight or four at a time.
void fillRows(Cell* cells, int rows, Cell cell) {
  static_assert(kWidth % 8 == 0);
  std::uint16_t one = 0;
  std::memcpy(&one, &cell, sizeof one);
  const auto count = static_cast<std::size_t>(rows * kWidth);
#if defined(__SSE2__)
  // A row is ten stores of eight cells.
  const __m128i eight = _mm_set1_epi16(static_cast<short>(one));
  for (std::size_t i = 0; i < count; i += kWidth) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(kWidth); j += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i + j), eight);
    }
  }
#else
  const std::uint64_t four = 0x0001000100010001u * one;
  for (std::size_t i = 0; i < count; i += 4) {
    std::memcpy(static_cast<void*>(cells + i), &four, sizeof four);
  }
#endif
}

}  // namespace

TextScreen::TextScreen(Display& display) : display_(display) {}

void TextScreen::fillRow(int row, std::uint8_t attribute) {
  fillRows(&image_.at(row, 1), 1, Cell{' ', attribute});
}

void TextScreen::drawKeyLine() {
  fillRow(kKeyLineRow, attribute_);
  for (int key = 1; key <= 10; ++key) {
    const std::string label = std::to_string(key);
    const int column = 1 + (key - 1) * 8;
    for (std::size_t i = 0; i < label.size(); ++i) {
      image_.at(kKeyLineRow, column + static_cast<int>(i)).character =
          static_cast<std::uint8_t>(label[i]);
    }
  }
}

void TextScreen::setKeyLine(bool on) {
  if (on == keyLine_) return;
  keyLine_ = on;
  if (on) {
    drawKeyLine();
  } else {
    fillRow(kKeyLineRow, attribute_);
  }
}

// The display is always a colour text display of 80 columns: nothing to switch.
void TextScreen::selectColourText() {}

void TextScreen::illegalCall(CallSite site) { raiseFailure(failure::kIllegalFunctionCall, site); }

void TextScreen::overrideCursor(CursorOverride kind) {
  if (kind == CursorOverride::ProgramCursor) {
    override_.reset();
  } else {
    override_ = kind;
  }
}

DisplayCursor TextScreen::displayCursor() const {
  DisplayCursor shown;
  shown.row = cursor_.row;
  shown.column = cursor_.column > kWidth ? kWidth : cursor_.column;
  shown.visible = visible_;
  shown.startLine = startLine_;
  shown.stopLine = stopLine_;
  if (override_) {
    switch (*override_) {
      case CursorOverride::NormalShape:
        shown.visible = true;
        break;
      case CursorOverride::InsertShape:
        shown.visible = true;
        shown.startLine = kInsertStartLine;
        break;
      case CursorOverride::Hidden:
        shown.visible = false;
        break;
      case CursorOverride::ProgramCursor:
        break;
    }
  }
  return shown;
}

void TextScreen::clearScreen() {
  fillRows(image_.cells.data(), kScreenRows, Cell{' ', attribute_});
  if (keyLine_) drawKeyLine();
  cursor_ = {1, 1};
  cursorMoved();
}

void TextScreen::scrollUp() {
  std::copy(&image_.at(2, 1), &image_.at(kLastScrollRow + 1, 1), &image_.at(1, 1));
  fillRow(kLastScrollRow, attribute_);
}

// Row 25 counts as row 24 here: below it the rows scroll.
void TextScreen::lineDown() {
  if (cursor_.row < kLastScrollRow) {
    ++cursor_.row;
  } else {
    scrollUp();
    cursor_.row = kLastScrollRow;
  }
}

void TextScreen::newLine() {
  cursor_.column = 1;
  lineDown();
  cursorMoved();
}

// Puts a run of characters without control codes where putChar would put
// them one by one, a row's worth at a time.
template <typename PutRun>
void TextScreen::writeRun(std::string_view run, PutRun putRun) {
  while (!run.empty()) {
    if (cursor_.column > kWidth) newLine();
    const auto room = static_cast<std::size_t>(kWidth - cursor_.column + 1);
    const std::string_view part = run.substr(0, room);
    putRun(&image_.at(cursor_.row, cursor_.column), part);
    cursor_.column += static_cast<int>(part.size());
    run.remove_prefix(part.size());
  }
}

void TextScreen::writeText(std::string_view text) {
  if (text.empty()) return;
  const int room = cursor_.column > kWidth ? 0 : kWidth - cursor_.column + 1;
  const auto length = static_cast<int>(text.size());
  if (cursor_.column > 1 && (length > 255 || length > room)) newLine();
  // The common case: no 13, and the text fits on the rest of the row.
  if (cursor_.column + length <= kWidth + 1 &&
      putCellsWithoutReturn(&image_.at(cursor_.row, cursor_.column), text, attribute_)) {
    cursor_.column += length;
  } else {
    writeAcrossRows(text, findReturn(text));
  }
  cursorMoved();
}

// The runs between the 13s, each wrapping at the right edge; `end` is where
// the first 13 is.
void TextScreen::writeAcrossRows(std::string_view text, std::size_t end) {
  const std::uint8_t attribute = attribute_;
  const auto putRun = [attribute](Cell* cells, std::string_view run) {
    putCells(cells, run, attribute);
  };
  for (;;) {
    writeRun(text.substr(0, end), putRun);
    if (end == std::string_view::npos) return;
    newLine();
    text.remove_prefix(end + 1);
    end = findReturn(text);
  }
}

void TextScreen::putCharacters(std::string_view text) {
  if (text.empty()) return;
  const auto length = static_cast<int>(text.size());
  if (cursor_.column + length <= kWidth + 1 &&
      putCellsWithoutReturn(&image_.at(cursor_.row, cursor_.column), text, attribute_)) {
    cursor_.column += length;
    cursorMoved();
    return;
  }
  const std::uint8_t attribute = attribute_;
  const auto putRun = [attribute](Cell* cells, std::string_view run) {
    putCells(cells, run, attribute);
  };
  for (;;) {
    const std::size_t end = findReturn(text);
    writeRun(text.substr(0, end), putRun);
    if (end == std::string_view::npos) break;
    newLine();
    text.remove_prefix(end + 1);
  }
  cursorMoved();
}

void TextScreen::writeLine(std::string_view text) {
  writeText(text);
  newLine();
}

void TextScreen::soundBell() { display_.bell(); }

void TextScreen::writeConsoleText(std::string_view text) {
  if (text.empty()) return;
  const auto putCharacters = [](Cell* cell, std::string_view run) {
    for (const char c : run) (cell++)->character = static_cast<std::uint8_t>(c);
  };
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n");
    writeRun(text.substr(0, end), putCharacters);
    if (end == std::string_view::npos) break;
    if (text[end] == '\r') {
      cursor_.column = 1;
    } else {
      lineDown();
    }
    text.remove_prefix(end + 1);
  }
  cursorMoved();
}

void TextScreen::present() {
  image_.cursor = displayCursor();
  display_.present(image_);
}

void TextScreen::restoreScreen() {
  setKeyLine(false);
  visible_ = true;
  startLine_ = kStartupStartLine;
  stopLine_ = kStartupStopLine;
  cursorMoved();
  present();
  display_.restore();
}

}  // namespace quobex
