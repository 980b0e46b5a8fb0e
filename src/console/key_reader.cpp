/*
 * Turns the key pairs of a source into the texts the program reads, by keyboard rules or
 * redirected-input rules chosen once at construction. At most one key is held in pending_, so a
 * look ahead by keyWaiting keeps the key for the next poll or wait. The screen is presented before
 * a wait that may block.
 */
#include "console/key_reader.h"

#include "console/scan_codes.h"

namespace quobex {

namespace {

std::string characterText(KeyPair key) { return std::string(1, static_cast<char>(key.character)); }

// A keyboard key's text, or empty for a key the poll drops.
std::string keyboardText(KeyPair key) {
  if (key.character != 0) {
    if (key.character == 253 || key.character == 224 || key.character == 240) return {};
    return characterText(key);
  }
  if (!isListedScanCode(key.scan)) return {};
  // The list form keeps the leading zero character; the text has length two, and scan code 72
  // would give 0 and 'H'.
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace

void PendingKeys::discardWaiting() {
  // A key already fetched by keyWaiting is no longer in the source, so both places must be
  // emptied.
  pending_.reset();
  source_.discardWaiting();
}

bool PendingKeys::waitAnyKeyUnfiltered() {
  if (pending_) {
    pending_.reset();
    return true;
  }
  screen_.present();
  return source_.takeKey().has_value();
}

KeyPair PendingKeys::handOn() {
  // Callers make sure a key is pending; reading an empty optional is undefined.
  const KeyPair key = *pending_;
  pending_.reset();
  return key;
}

// Takes the next key into pending_ if one can be had without waiting; keys
// the poll would drop are dropped here. CTRL+BREAK stays pending.
bool KeyboardKeys::fetchPending() {
  while (!pending_) {
    if (!source_.keyWaiting()) return false;
    const auto key = source_.takeKey();
    if (!key) return false;
    // CTRL+BREAK is tested first so that it is kept whatever text keyboardText would give it.
    if (*key != kCtrlBreak && keyboardText(*key).empty()) continue;
    pending_ = key;
  }
  return true;
}

std::string KeyboardKeys::pollKey() {
  for (;;) {
    if (!pending_) {
      if (!source_.keyWaiting()) return {};
      pending_ = source_.takeKey();
      if (!pending_) return {};
    }
    const KeyPair key = handOn();
    // CTRL+BREAK moves on to the next key, whereas a dropped key ends this poll with the empty
    // text even if more keys wait.
    if (key == kCtrlBreak) continue;
    return keyboardText(key);
  }
}

std::string KeyboardKeys::pollUntilKey() {
  for (;;) {
    if (!pending_ && !source_.keyWaiting()) {
      screen_.present();
      if (!source_.waitForKey()) stopProgram();
    }
    std::string key = pollKey();
    // Empty here means the key that ended the wait was dropped, so the wait starts again.
    if (!key.empty()) return key;
  }
}

bool KeyboardKeys::keyWaiting() { return fetchPending(); }

std::string KeyboardKeys::waitKey(CallSite site) {
  for (;;) {
    if (!fetchPending()) {
      screen_.present();
      if (!source_.waitForKey()) raiseFailure(failure::kInputPastEnd, site);
      // The key that arrived may be one fetchPending drops, so it is fetched and judged afresh.
      continue;
    }
    const KeyPair key = handOn();
    if (key == kCtrlBreak) return std::string(1, '\3');
    std::string text = keyboardText(key);
    if (!text.empty()) return text;
  }
}

std::string RedirectedKeys::pollKey() {
  if (!pending_) {
    screen_.present();
    pending_ = source_.takeKey();
    if (!pending_) stopProgram();
  }
  // No keyboard filter here: bytes such as 0, 224 and 253 come through as one character.
  return characterText(handOn());
}

bool RedirectedKeys::keyWaiting() {
  if (!pending_ && source_.keyWaiting()) pending_ = source_.takeKey();
  return pending_.has_value();
}

std::string RedirectedKeys::waitKey(CallSite site) {
  // Once keyWaiting returns true the byte is in pending_, as handOn requires.
  while (!keyWaiting()) {
    screen_.present();
    if (!source_.waitForKey()) raiseFailure(failure::kInputPastEnd, site);
  }
  return characterText(handOn());
}

namespace {

std::variant<KeyboardKeys, RedirectedKeys> keysOf(KeySource& source, TextScreen& screen) {
  // The chosen type keeps references, so source and screen must outlive the reader.
  if (source.isRedirectedInput()) return RedirectedKeys(source, screen);
  return KeyboardKeys(source, screen);
}

}  // namespace

KeyReader::KeyReader(KeySource& source, TextScreen& screen) : keys_(keysOf(source, screen)) {}

std::string KeyReader::pollKey() {
  return std::visit([](auto& keys) { return keys.pollKey(); }, keys_);
}

std::string KeyReader::pollUntilKey() {
  return std::visit([](auto& keys) { return keys.pollUntilKey(); }, keys_);
}

bool KeyReader::keyWaiting() {
  return std::visit([](auto& keys) { return keys.keyWaiting(); }, keys_);
}

std::string KeyReader::waitKey(CallSite site) {
  return std::visit([site](auto& keys) { return keys.waitKey(site); }, keys_);
}

void KeyReader::discardWaiting() {
  std::visit([](auto& keys) { keys.discardWaiting(); }, keys_);
}

bool KeyReader::waitAnyKeyUnfiltered() {
  return std::visit([](auto& keys) { return keys.waitAnyKeyUnfiltered(); }, keys_);
}

}  // namespace quobex
