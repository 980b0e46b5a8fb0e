// Terminal input bytes, cut into pieces that arrive after pseudo-random
// quiet times, through the key decoder. It must never crash, never hold more
// than one unfinished sequence, and give every byte up once the input has
// been quiet for the ESCAPE timeout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.h"

namespace {

// The most the decoder may hold after it has said it needs more: the longest
// sequence or control string it waits for, plus an ESC before it and a last
// byte.
constexpr std::size_t kHeldLimit =
    std::max(quobex::kLongestSequence, quobex::kLongestControlString) + 4;

void check(bool condition) {
  if (!condition) std::abort();
}

// Takes everything the held bytes give; the decoder ends needing more or
// with nothing left.
void drain(quobex::KeyDecoder& decoder, int quietMs) {
  for (int guard = 0;; ++guard) {
    check(guard < 1 << 20);
    const quobex::Decoded decoded = decoder.next(quietMs);
    if (decoded.kind == quobex::Decoded::Kind::Nothing) {
      check(decoder.held() == 0);
      return;
    }
    if (decoded.kind == quobex::Decoded::Kind::NeedMore) {
      check(decoder.held() > 0 && decoder.held() <= kHeldLimit);
      return;
    }
  }
}

}  // namespace

// The decoder the first byte picks: built-in, or with key strings of an
// entry and a character set other than UTF-8.
quobex::KeyDecoder decoderFor(std::uint8_t choice) {
  quobex::KeyDecoderSettings settings;
  if (choice & 1) {
    settings.terminfoKeys = {{"kcbt", "\x1b\t"},
                             {"kcuu1",
                              "\x1b"
                              "A"},
                             {"kf1", "\x1b[[[1"}};
  }
  if (choice & 2) settings.charset = quobex::TypedCharset("ISO-8859-1");
  if (choice & 4) settings.charset = quobex::TypedCharset("ANSI_X3.4-1968");
  settings.escapeDelayMs = quobex::kDefaultEscapeDelayMs;
  return quobex::KeyDecoder(settings);
}

// First one byte that picks the decoder; then pieces, each one byte of
// length (0-15), one byte of quiet time, the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  quobex::KeyDecoder decoder = decoderFor(data[0]);
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  while (input.size() >= 2) {
    const std::size_t length = static_cast<std::uint8_t>(input[0]) & 0x0F;
    const int quietMs = static_cast<std::uint8_t>(input[1]) % (2 * quobex::kDefaultEscapeDelayMs);
    input.remove_prefix(2);
    const std::string_view piece = input.substr(0, length);
    input.remove_prefix(piece.size());
    decoder.feed(piece);
    drain(decoder, 0);
    drain(decoder, quietMs);
  }
  decoder.feed(input);
  drain(decoder, quobex::kDefaultEscapeDelayMs);
  check(decoder.held() == 0);
  return 0;
}
