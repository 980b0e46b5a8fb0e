#include "console/text_screen.h"

#include <string>

namespace quobex {

namespace {

constexpr int kWidth = kScreenColumns;
constexpr int kLastScrollRow = 24;
constexpr int kKeyLineRow = 25;

bool inRange(const Arg& value, int low, int high) {
  return !value || (*value >= low && *value <= high);
}

}  // namespace

TextScreen::TextScreen(Display& display) : display_(display) {}

void TextScreen::fillRow(int row, std::uint8_t attribute) {
  for (int column = 1; column <= kWidth; ++column) image_.at(row, column) = Cell{' ', attribute};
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

void TextScreen::setColours(Arg foreground, Arg background, Arg border, CallSite site) {
  if (!foreground && !background && !border) raiseFailure(failure::kIllegalFunctionCall, site);
  if (!inRange(foreground, 0, 31) || !inRange(background, 0, 15) || !inRange(border, 0, 15)) {
    raiseFailure(failure::kIllegalFunctionCall, site);
  }
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  if (border) border_ = *border;
  attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) + 16 * (background_ % 8) +
                                         foreground_ % 16);
  image_.border = background_ >= 8 ? border_ + 16 : border_;
}

void TextScreen::placeCursor(Arg row, Arg column, Arg visible, Arg startLine, Arg stopLine,
                             CallSite site) {
  const int lastRow = keyLine_ ? kLastScrollRow : kKeyLineRow;
  if (!inRange(visible, 0, 1) || !inRange(startLine, 0, 31) || !inRange(stopLine, 0, 31) ||
      (stopLine && !startLine) || !inRange(row, 1, lastRow) || !inRange(column, 1, kWidth)) {
    raiseFailure(failure::kIllegalFunctionCall, site);
  }
  if (visible) visible_ = *visible == 1;
  if (startLine) {
    startLine_ = *startLine;
    stopLine_ = stopLine ? *stopLine : *startLine;
  }
  if (row) cursor_.row = *row;
  if (column) cursor_.column = *column;
  cursorMoved();
}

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
  for (int row = 1; row <= kLastScrollRow; ++row) fillRow(row, attribute_);
  if (keyLine_) {
    drawKeyLine();
  } else {
    fillRow(kKeyLineRow, attribute_);
  }
  cursor_ = {1, 1};
  cursorMoved();
}

void TextScreen::scrollUp() {
  for (int row = 1; row < kLastScrollRow; ++row) {
    for (int column = 1; column <= kWidth; ++column) {
      image_.at(row, column) = image_.at(row + 1, column);
    }
  }
  fillRow(kLastScrollRow, attribute_);
}

void TextScreen::newLine() {
  cursor_.column = 1;
  if (cursor_.row < kLastScrollRow) {
    ++cursor_.row;
  } else {
    scrollUp();
    cursor_.row = kLastScrollRow;
  }
  cursorMoved();
}

void TextScreen::putChar(std::uint8_t code) {
  if (code == 13) {
    newLine();
    return;
  }
  if (cursor_.column > kWidth) newLine();
  image_.at(cursor_.row, cursor_.column) = Cell{code, attribute_};
  ++cursor_.column;
  cursorMoved();
}

void TextScreen::writeText(std::string_view text) {
  const int room = cursor_.column > kWidth ? 0 : kWidth - cursor_.column + 1;
  const auto length = static_cast<int>(text.size());
  if (cursor_.column > 1 && (length > 255 || length > room)) newLine();
  for (const char c : text) putChar(static_cast<std::uint8_t>(c));
}

void TextScreen::writeLine(std::string_view text) {
  writeText(text);
  newLine();
}

void TextScreen::soundBell() { display_.bell(); }

void TextScreen::writeConsoleText(std::string_view text) {
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == 13) {
      cursor_.column = 1;
    } else if (code == 10) {
      if (cursor_.row < kLastScrollRow) {
        ++cursor_.row;
      } else {
        scrollUp();
        cursor_.row = kLastScrollRow;
      }
    } else {
      if (cursor_.column > kWidth) {
        cursor_.column = 1;
        if (cursor_.row < kLastScrollRow) {
          ++cursor_.row;
        } else {
          scrollUp();
        }
      }
      image_.at(cursor_.row, cursor_.column).character = code;
      ++cursor_.column;
    }
    cursorMoved();
  }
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
