// Turns the bytes a terminal sends for keys into the PC's key pairs
// (character code, scan code). It does no I/O: the caller feeds bytes and
// says how long the input has been quiet, which settles a lone ESCAPE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_source.h"

namespace quobex {

// A held ESC with nothing after it for this long is the ESCAPE key.
inline constexpr int kEscapeTimeoutMs = 40;
// Longer escape sequences are thrown away unread.
inline constexpr std::size_t kLongestSequence = 64;

struct Decoded {
  enum class Kind {
    Nothing,           // no bytes left
    NeedMore,          // the bytes held may be the start of a sequence
    Key,               // `key` holds the key pair
    KittyReply,        // the terminal answered the keyboard protocol query
    DeviceAttributes,  // the terminal answered the device attributes query
    CursorStyle,       // the terminal told its cursor style: `style`
  };
  Kind kind = Kind::Nothing;
  KeyPair key;
  int style = 0;  // DECSCUSR style, for CursorStyle
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

class KeyDecoder {
 public:
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next key or reply from the bytes fed so far. `quietMs` is the time
  // since the last bytes came: a held ESC older than the timeout is settled as
  // the ESCAPE key. Sequences that mean no key are dropped on the way.
  Decoded next(int quietMs);
  std::size_t held() const { return buffer_.size(); }
  void clear() { buffer_.clear(); }

 private:
  std::string buffer_;
};

}  // namespace quobex
