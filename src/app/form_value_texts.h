// The texts of the form's seven values as last written, each kept until its
// value changes: a redraw writes them again without formatting them again.
#pragma once

#include <array>
#include <cstdint>

#include "console/picture.h"

namespace quobex {

inline constexpr int kNumberFieldCount = 7;

class FormValueTexts {
 public:
  // Number field 0 to 6's text for `value` in the picture's field.
  const FieldText& text(int field, std::int16_t value, const PictureField& picture) {
    const auto i = static_cast<std::size_t>(field);
    if (!known_[i] || values_[i] != value) {
      texts_[i] = fieldText(picture, value);
      values_[i] = value;
      known_[i] = true;
    }
    return texts_[i];
  }

 private:
  std::array<FieldText, kNumberFieldCount> texts_{};
  std::array<std::int16_t, kNumberFieldCount> values_{};
  std::array<bool, kNumberFieldCount> known_{};
};

}  // namespace quobex
