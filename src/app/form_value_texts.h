// The texts of the form's seven values as last written, each kept until its
// value changes: a redraw writes them again without formatting them again.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/picture.h"

namespace quobex {

inline constexpr int kNumberFieldCount = 7;

class FormValueTexts {
 public:
  // The literal characters a picture may have around its field.
  static constexpr std::size_t kLiteralRoom = 16;

  // Number field 0 to 6's value in the picture's field alone, and the whole
  // picture with it (the form's pictures have a few literal characters). A
  // field is always asked for with the same picture.
  const FieldText& field(int number, std::int16_t value, const PictureField& picture) {
    return kept(number, value, picture).field;
  }
  std::string_view whole(int number, std::int16_t value, const PictureField& picture) {
    const Kept& k = kept(number, value, picture);
    return {k.whole.data(), k.wholeLength};
  }

 private:
  struct Kept {
    bool known = false;
    std::int16_t value = 0;
    FieldText field;
    std::array<char, FieldText::kCapacity + kLiteralRoom> whole{};
    std::size_t wholeLength = 0;
  };

  const Kept& kept(int number, std::int16_t value, const PictureField& picture) {
    Kept& k = kept_[static_cast<std::size_t>(number)];
    if (!k.known || k.value != value) {
      k = Kept{true, value, fieldText(picture, value), {}, 0};
      for (const std::string_view part :
           {picture.leadingText, k.field.view(), picture.trailingText}) {
        const std::size_t room = k.whole.size() - k.wholeLength;
        k.wholeLength += part.copy(k.whole.data() + k.wholeLength, std::min(room, part.size()));
      }
    }
    return k;
  }

  std::array<Kept, kNumberFieldCount> kept_{};
};

}  // namespace quobex
