// A libvterm screen for the tests, 80 x 25 or larger: feed it a terminal's
// bytes, read back the cells, the cursor and its properties. It can also play
// a terminal without background-colour erase.
#pragma once

#include <vterm.h>

#include <string>

#include "console/screen_image.h"

namespace quobex::testing {

struct EmulatorOptions {
  int rows = kScreenRows;
  int columns = kScreenColumns;
  // Without it every erase leaves the terminal's default colours, whatever
  // the pen.
  bool backgroundColourErase = true;
};

// A libvterm screen with the cursor properties it was sent.
class Emulator {
 public:
  explicit Emulator(const EmulatorOptions& options = {})
      : options_(options), vt_(vterm_new(options.rows, options.columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Emulator::setProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    const std::string input = options_.backgroundColourErase ? bytes : withoutColourErase(bytes);
    vterm_input_write(vt_, input.data(), input.size());
  }
  int rows() const { return options_.rows; }
  int columns() const { return options_.columns; }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }
  // The row's characters as UTF-8, 1-based.
  std::string rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const char32_t c = cell(row, column).chars[0];
      appendUtf8(text, c == 0 ? U' ' : c);
    }
    return text;
  }
  bool shows(const std::string& text) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorShape() const { return cursorShape_; }

 private:
  static void appendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Every erase (ECH, EL, ED) done in the default colours: the cursor and
  // pen saved, reset, and restored around it.
  static std::string withoutColourErase(const std::string& bytes) {
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes.compare(i, 2, "\x1b[") != 0) {
        out += bytes[i++];
        continue;
      }
      std::size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      if (end == bytes.size()) {
        out.append(bytes, i, std::string::npos);
        break;
      }
      const std::string sequence = bytes.substr(i, end + 1 - i);
      const char final = bytes[end];
      const bool erase = (final == 'X' || final == 'K' || final == 'J') && sequence[2] != '?';
      out += erase ? "\x1b"
                     "7\x1b[m" +
                         sequence +
                         "\x1b"
                         "8"
                   : sequence;
      i = end + 1;
    }
    return out;
  }

  static int setProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  EmulatorOptions options_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace quobex::testing
