// Keys as the program sees them: a text of one character for an ordinary key,
// or the character 0 and the scan code for a special key. A keyboard's keys
// go through the poll's rules; the bytes of redirected standard input are
// taken as they stand. Each is a small type of its own, and the key reader
// is the one its source calls for.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "console/key_source.h"
#include "console/text_screen.h"

namespace quobex {

// Redirected standard input delivers each byte as (byte, kRedirectedScan), so
// that a byte 0 is not taken for CTRL+BREAK.
inline constexpr std::uint8_t kRedirectedScan = 0xFF;

// What both kinds of input keep: the source, the screen presented before a
// wait, and a key taken from the source but not yet handed on.
class PendingKeys {
 public:
  PendingKeys(KeySource& source, TextScreen& screen) : source_(source), screen_(screen) {}
  void discardWaiting();
  bool waitAnyKeyUnfiltered();

 protected:
  // The pending key, handed on and forgotten.
  KeyPair handOn();

  KeySource& source_;
  TextScreen& screen_;
  std::optional<KeyPair> pending_;
};

// A keyboard's keys. The poll drops the special keys the table of special
// keys does not list (ALT+BACKSPACE, CTRL+UP...) and the characters 253, 224
// and 240; CTRL+BREAK never reaches the poll.
class KeyboardKeys final : public PendingKeys {
 public:
  using PendingKeys::PendingKeys;
  std::string pollKey();
  std::string pollUntilKey();
  bool keyWaiting();
  std::string waitKey(CallSite site);

 private:
  bool fetchPending();
};

// The bytes of redirected standard input, each one key, none dropped; the
// screen is presented before every byte is read.
class RedirectedKeys final : public PendingKeys {
 public:
  using PendingKeys::PendingKeys;
  std::string pollKey();
  std::string pollUntilKey() { return pollKey(); }
  bool keyWaiting();
  std::string waitKey(CallSite site);
};

class KeyReader {
 public:
  // Reads the source as a keyboard, or as redirected input when the source
  // says it is.
  KeyReader(KeySource& source, TextScreen& screen);

  // The next key, or the empty text when none waits (never waits for the
  // keyboard); the poll's drops give the empty text too, and CTRL+BREAK is
  // dropped. Redirected input: the next byte, waiting for it; at its end the
  // program stops normally.
  std::string pollKey();
  // What a loop calling pollKey until it returns a key would return: the
  // poll's drops and CTRL+BREAK are skipped. The wait blocks in the kernel,
  // with the screen presented first.
  std::string pollUntilKey();
  // Whether a key waits; the poll's drops are dropped on the way, CTRL+BREAK
  // counts.
  bool keyWaiting();
  // Waits for a key, skipping the poll's drops; CTRL+BREAK comes as the
  // character 3. At the end of redirected input: failure 62.
  std::string waitKey(CallSite site = {});
  // Throws away every waiting key.
  void discardWaiting();
  // Waits for any one key and drops nothing: an unlisted special key or
  // CTRL+BREAK ends the wait too (the end-of-program prompt). False when the
  // input has ended.
  bool waitAnyKeyUnfiltered();

 private:
  std::variant<KeyboardKeys, RedirectedKeys> keys_;
};

}  // namespace quobex
