// The keyboard underneath the key reader: key pairs (character code, scan
// code) from a terminal, or the bytes of redirected standard input.
#pragma once

#include <cstdint>
#include <optional>

namespace quobex {

// A key as the keyboard delivers it: an ordinary key has a non-zero
// character code; a special key has character 0 and its scan code; CTRL+BREAK
// is (0, 0).
struct KeyPair {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyPair&, const KeyPair&) = default;
};

inline constexpr KeyPair kCtrlBreak{0, 0};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when the keys are the bytes of redirected standard input: each byte
  // is one key (its character), taken as it stands.
  virtual bool isRedirectedInput() const = 0;
  // True when a key can be taken at once. Never waits.
  virtual bool keyWaiting() = 0;
  // Blocks in the kernel until a key is waiting. False when the input has
  // ended (redirected input at its end) or the program is asked to stop (a
  // signal, the terminal lost): the front end's top level then makes the
  // stop the program's end.
  virtual bool waitForKey() = 0;
  // Takes the next key, blocking until one comes; nothing at the end of input
  // or once asked to stop.
  virtual std::optional<KeyPair> takeKey() = 0;
  // Throws away every key that is waiting.
  virtual void discardWaiting() = 0;
};

}  // namespace quobex
