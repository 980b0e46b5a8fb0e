// Turns the bytes a terminal sends for keys into the PC's key pairs
// (character code, scan code). It does no I/O: the caller feeds bytes and
// says how long the input has been quiet, which settles a lone ESCAPE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_source.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/control_string.h"
#include "platform/terminal/typed_charset.h"

namespace quobex {

// A held ESC with nothing after it for this long is the ESCAPE key, unless
// ESCDELAY says otherwise. Pieces of one sequence written together arrive
// well within a millisecond even on a loaded machine; a slow link can hold
// them apart for tens of milliseconds, and a person takes much more than a
// tenth of a second as a slow answer to ESCAPE.
inline constexpr int kDefaultEscapeDelayMs = 100;

// The ESC delay as ESCDELAY gives it (milliseconds, as the curses library
// reads it): the default when unset or not a number.
int escapeDelayFromEnvironment(const char* value);
// Longer escape sequences are thrown away unread.
inline constexpr std::size_t kLongestSequence = 64;
// A control string from the terminal (ESC ] ... ST and its like) longer than
// this is skipped to its end without being kept.
inline constexpr std::size_t kLongestControlString = 4096;

struct Decoded {
  enum class Kind {
    Nothing,           // no bytes left
    NeedMore,          // the bytes held may be the start of a sequence
    Key,               // `key` holds the key pair
    KittyReply,        // the terminal answered the keyboard protocol query
    DeviceAttributes,  // the terminal answered the device attributes query
    CursorStyle,       // the terminal told its cursor style: `style`
    ControlString,     // a whole control string: `string`, for whoever asked
  };
  Kind kind = Kind::Nothing;
  KeyPair key;
  int style = 0;  // DECSCUSR style, for CursorStyle
  ControlString string{};
  friend bool operator==(const Decoded&, const Decoded&) = default;
};

struct KeyDecoderSettings {
  int escapeDelayMs = kDefaultEscapeDelayMs;
  // The key strings the terminal's terminfo entry lists.
  std::vector<TerminfoKey> terminfoKeys;
  // The character set typed text comes in.
  TypedCharset charset;
};

// The settings this process runs with: ESCDELAY, the locale's character set
// and the entry's key strings.
KeyDecoderSettings keyDecoderSettingsFor(std::vector<TerminfoKey> terminfoKeys,
                                         TypedCharset charset);

class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(KeyDecoderSettings settings);

  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next key or reply from the bytes fed so far. `quietMs` is the time
  // since the last bytes came: a held ESC older than the timeout is settled as
  // the ESCAPE key. Sequences that mean no key are dropped on the way. A
  // control string cut off by a quiet time that long is dropped.
  Decoded next(int quietMs);
  // How much input is undecided: the bytes held, and one more while the rest
  // of an overlong control string is being skipped (the skip too ends when
  // the input has been quiet for the delay).
  std::size_t held() const { return buffer_.size() + (skippingString_ ? 1 : 0); }
  void clear() {
    buffer_.clear();
    skippingString_ = false;
  }
  int escapeDelayMs() const { return escapeDelayMs_; }

  // A key string of the terminal's entry that the built-in table does not
  // read as the key it names: the bytes and the key (none: the bytes are
  // dropped as one key the PC does not have).
  struct ListedString {
    std::string bytes;
    std::optional<KeyPair> key;
  };

 private:
  // The entry's key strings join listed_ where the built-in table does not
  // read them as the key they name.
  void weighTerminfoKeys();

  int escapeDelayMs_ = kDefaultEscapeDelayMs;
  std::vector<TerminfoKey> unweighed_;  // the entry's key strings, until weighed
  std::vector<ListedString> listed_;
  TypedCharset charset_;
  std::string buffer_;
  bool skippingString_ = false;
};

}  // namespace quobex
