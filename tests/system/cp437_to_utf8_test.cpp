/*
 * Checks cp437ToUtf8 over all 256 byte values: the lower half must come back as the same single
 * byte, the upper half must match iconv.
 */
#include "platform/system/cp437.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

namespace quobex {
namespace {

// The system's own converter, when it knows the code page.
std::string systemConversion(iconv_t converter, std::uint8_t byte) {
  char in = static_cast<char>(byte);
  char out[8] = {};
  char* inPointer = &in;
  char* outPointer = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
      static_cast<std::size_t>(-1)) {
    return "?";
  }
  // iconv lowers outLeft by what it wrote: byte 205 gives three bytes, leaving 5 of 8, so the
  // string takes 3.
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437ToUtf8, LowerHalfPassesUnchanged) {
  for (int byte = 0; byte < 128; ++byte) {
    // Built by count, the expected string for byte 0 holds one NUL rather than being empty.
    EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(byte)),
              std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp437ToUtf8, UpperHalfAgreesWithTheSystemConverter) {
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter here";
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(byte)),
              systemConversion(converter, static_cast<std::uint8_t>(byte)))
        << byte;
  }
  iconv_close(converter);
  // A fixed expectation that does not rest on iconv's table.
  EXPECT_EQ(cp437ToUtf8(205), "\u2550");  // the form's rule line
}

}  // namespace
}  // namespace quobex
