#include "app/digit_run.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace quobex {

// Eight bytes at a time where the line has them: the first byte that is not
// a digit found from the bits each byte sets when it is below '0', above '9'
// or beyond ASCII, and the digits before it added up in three steps, each
// joining neighbours (tens, then hundreds, then ten thousands).
DigitRun digitRunAt(const char* at, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - at >= 8) {
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, at, sizeof bytes);
      constexpr std::uint64_t kHighBits = 0x8080808080808080u;
      const std::uint64_t notDigits =
          ((bytes - 0x3030303030303030u) | (bytes + 0x4646464646464646u) | bytes) & kHighBits;
      const unsigned length =
          notDigits == 0 ? 8u : static_cast<unsigned>(std::countr_zero(notDigits)) / 8;
      if (length == 0 || length > 5) return {length == 0 ? 0u : 6u, 0};
      std::uint64_t digits = (bytes - 0x3030303030303030u) << (8 * (8 - length));
      digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
      digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
      digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
      return {length, static_cast<unsigned>(digits)};
    }
  }
  DigitRun run{0, 0};
  while (at < end && static_cast<unsigned>(*at - '0') <= 9 && run.length < 6) {
    run.value = run.value * 10 + static_cast<unsigned>(*at - '0');
    ++at;
    ++run.length;
  }
  return run;
}

}  // namespace quobex
