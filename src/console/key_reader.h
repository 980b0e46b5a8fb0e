// Keys as the program sees them: a text of one character for an ordinary key,
// or the character 0 and the scan code for a special key.
#pragma once

#include <optional>
#include <string>

#include "console/key_source.h"
#include "console/text_screen.h"

namespace quobex {

// Redirected standard input delivers each byte as (byte, kRedirectedScan), so
// that a byte 0 is not taken for CTRL+BREAK.
inline constexpr std::uint8_t kRedirectedScan = 0xFF;

class KeyReader {
 public:
  KeyReader(KeySource& source, TextScreen& screen);

  // The next key, or the empty text when none waits (never waits for the
  // keyboard). Redirected input: the next byte, waiting for it; at its end the
  // program stops normally.
  std::string pollKey();
  // What a loop calling pollKey until it returns a key would return; the wait
  // blocks in the kernel, with the screen presented first.
  std::string nextKey();
  // Whether a key waits; keys pollKey would drop are dropped on the way,
  // CTRL+BREAK counts.
  bool keyWaiting();
  // Waits for a key; CTRL+BREAK comes as the character 3. At the end of
  // redirected input: failure 62.
  std::string waitKey(CallSite site = {});
  // Throws away every waiting key.
  void discardWaiting();
  // Waits for any one key, taken as it comes, for the end-of-program prompt.
  // False when the input has ended.
  bool waitAnyKey();

  KeySource& source() { return source_; }

 private:
  bool fetchPending();
  // The key's text, or empty for a key that is dropped.
  std::string keyText(KeyPair key) const;

  KeySource& source_;
  TextScreen& screen_;
  std::optional<KeyPair> pending_;
};

}  // namespace quobex
