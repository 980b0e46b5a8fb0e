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

  // Which keys each operation drops: the poll's drops are the special keys
  // the table of special keys does not list (ALT+BACKSPACE, CTRL+UP...) and
  // the characters 253, 224 and 240; redirected input drops nothing.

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
