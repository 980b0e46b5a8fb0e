// A libvterm screen of 80 x 25 for the tests: feed it a terminal's bytes,
// read back the cells, the cursor and its properties.
#pragma once

#include <vterm.h>

#include <string>

#include "console/screen_image.h"

namespace quobex::testing {

// An 80 x 25 libvterm screen with the cursor properties it was sent.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Emulator::setProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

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

  static int setProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (property == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
  int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace quobex::testing
