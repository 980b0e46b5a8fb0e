// Keys for tests: a queue of key pairs handed out one by one, as a keyboard
// whose keys were all typed ahead.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "console/key_source.h"

namespace quobex::testing {

class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyPair> keys) : keys_(keys) {}

  void push(KeyPair key) { keys_.push_back(key); }
  // Ordinary keys, one per character.
  void type(std::string_view text) {
    for (const char c : text) keys_.push_back(KeyPair{static_cast<std::uint8_t>(c), 0});
  }
  void special(std::uint8_t scan) { keys_.push_back(KeyPair{0, scan}); }
  std::size_t left() const { return keys_.size(); }
  void setRedirected(bool redirected) { redirected_ = redirected; }

  bool isRedirectedInput() const override { return redirected_; }
  bool keyWaiting() override { return !keys_.empty(); }
  bool waitForKey() override { return !keys_.empty(); }
  std::optional<KeyPair> takeKey() override {
    if (keys_.empty()) return std::nullopt;
    const KeyPair key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void discardWaiting() override { keys_.clear(); }

 private:
  std::deque<KeyPair> keys_;
  bool redirected_ = false;
};

}  // namespace quobex::testing
