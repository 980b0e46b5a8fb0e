// A count's decimal digits, as the parameters of the sequences sent to a
// terminal are written: made without the heap or the locale.
#pragma once

#include <string_view>

namespace quobex {

class Decimal {
 public:
  // `value` is 0 or more.
  explicit Decimal(int value) {
    do {
      digits_[--first_] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && first_ > 0);
  }
  std::string_view view() const { return {digits_ + first_, sizeof digits_ - first_}; }

 private:
  char digits_[10];
  unsigned first_ = sizeof digits_;
};

}  // namespace quobex
