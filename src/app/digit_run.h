// The run of digits at the front of a text and the number it writes, as a
// batch reads its plain values: eight bytes at a time where the text has
// them.
#pragma once

namespace quobex {

struct DigitRun {
  unsigned length;  // 0: no digit; 6: more than five, longer than a grid value
  unsigned value;   // for 1 to 5 digits
};

// The digits from `at`, up to `end`.
DigitRun digitRunAt(const char* at, const char* end);

}  // namespace quobex
