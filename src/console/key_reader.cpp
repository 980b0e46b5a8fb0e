#include "console/key_reader.h"

#include "console/scan_codes.h"

namespace quobex {

KeyReader::KeyReader(KeySource& source, TextScreen& screen) : source_(source), screen_(screen) {}

std::string KeyReader::keyText(KeyPair key) const {
  if (source_.isRedirectedInput()) return std::string(1, static_cast<char>(key.character));
  if (key.character != 0) {
    if (key.character == 253 || key.character == 224 || key.character == 240) return {};
    return std::string(1, static_cast<char>(key.character));
  }
  if (!isListedScanCode(key.scan)) return {};
  return std::string{'\0', static_cast<char>(key.scan)};
}

// Takes the next key into pending_ if one can be had without waiting; keys
// the poll would drop are dropped here. CTRL+BREAK stays pending.
bool KeyReader::fetchPending() {
  while (!pending_) {
    if (!source_.keyWaiting()) return false;
    const auto key = source_.takeKey();
    if (!key) return false;
    if (!source_.isRedirectedInput() && *key != kCtrlBreak && keyText(*key).empty()) continue;
    pending_ = key;
  }
  return true;
}

std::string KeyReader::pollKey() {
  if (source_.isRedirectedInput()) {
    if (!pending_) {
      screen_.present();
      pending_ = source_.takeKey();
      if (!pending_) stopProgram();
    }
    const KeyPair key = *pending_;
    pending_.reset();
    return keyText(key);
  }
  for (;;) {
    if (!pending_) {
      if (!source_.keyWaiting()) return {};
      pending_ = source_.takeKey();
      if (!pending_) return {};
    }
    const KeyPair key = *pending_;
    pending_.reset();
    if (key == kCtrlBreak) continue;
    return keyText(key);
  }
}

std::string KeyReader::pollUntilKey() {
  for (;;) {
    if (!source_.isRedirectedInput() && !pending_ && !source_.keyWaiting()) {
      screen_.present();
      if (!source_.waitForKey()) stopProgram();
    }
    std::string key = pollKey();
    if (!key.empty()) return key;
  }
}

bool KeyReader::keyWaiting() { return fetchPending(); }

std::string KeyReader::waitKey(CallSite site) {
  for (;;) {
    if (!fetchPending()) {
      screen_.present();
      if (!source_.waitForKey()) raiseFailure(failure::kInputPastEnd, site);
      continue;
    }
    const KeyPair key = *pending_;
    pending_.reset();
    if (!source_.isRedirectedInput() && key == kCtrlBreak) return std::string(1, '\3');
    std::string text = keyText(key);
    if (!text.empty()) return text;
  }
}

void KeyReader::discardWaiting() {
  pending_.reset();
  source_.discardWaiting();
}

bool KeyReader::waitAnyKeyUnfiltered() {
  if (pending_) {
    pending_.reset();
    return true;
  }
  screen_.present();
  return source_.takeKey().has_value();
}

}  // namespace quobex
