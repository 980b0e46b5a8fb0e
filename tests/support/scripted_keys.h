// Keys for tests: a script of key pairs handed out one by one. Keys pushed
// or typed wait together, as keys typed ahead of the program; a pause in the
// script means "no key waiting" until the program waits for the next key,
// so steps added with `add` come at a person's pace. Set redirected, the
// keys are the bytes of redirected standard input.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_source.h"

namespace quobex::testing {

// One step of a script: text typed a key at a time, or one key; with
// `ahead` the text's keys all wait together, typed faster than the program
// takes them.
struct KeyStep {
  std::string text;
  std::optional<KeyPair> key;
  bool ahead = false;

  KeyStep(const char* typed) : text(typed) {}
  KeyStep(std::string typed) : text(std::move(typed)) {}
  KeyStep(KeyPair special) : key(special) {}
};

inline KeyStep typedAhead(std::string text) {
  KeyStep step(std::move(text));
  step.ahead = true;
  return step;
}

class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyPair> keys) : keys_(keys.begin(), keys.end()) {}

  // Keys that wait together with the keys before them, up to a pause.
  void push(KeyPair key) { keys_.push_back(key); }
  // Ordinary keys, one per character.
  void type(std::string_view text) {
    for (const char c : text) push(KeyPair{static_cast<std::uint8_t>(c), 0});
  }
  void special(std::uint8_t scan) { push(KeyPair{0, scan}); }
  void pause() { keys_.push_back(std::nullopt); }

  // A step at a person's pace: each key, or the whole text typed ahead, is
  // followed by a pause.
  void add(const KeyStep& step) {
    if (step.key) {
      push(*step.key);
      pause();
      return;
    }
    for (const char c : step.text) {
      push(KeyPair{static_cast<std::uint8_t>(c), 0});
      if (!step.ahead) pause();
    }
    if (step.ahead) pause();
  }
  void add(std::initializer_list<KeyStep> steps) {
    for (const auto& step : steps) add(step);
  }

  // The keys not taken yet.
  std::size_t left() const {
    std::size_t count = 0;
    for (const auto& key : keys_) count += key.has_value();
    return count;
  }
  void setRedirected(bool redirected) { redirected_ = redirected; }

  bool isRedirectedInput() const override { return redirected_; }
  bool keyWaiting() override { return !keys_.empty() && keys_.front().has_value(); }
  bool waitForKey() override {
    skipPauses();
    return !keys_.empty();
  }
  std::optional<KeyPair> takeKey() override {
    skipPauses();
    if (keys_.empty()) return std::nullopt;
    const auto key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void discardWaiting() override {
    while (keyWaiting()) keys_.pop_front();
  }

 private:
  void skipPauses() {
    while (!keys_.empty() && !keys_.front()) keys_.pop_front();
  }
  std::deque<std::optional<KeyPair>> keys_;
  bool redirected_ = false;
};

}  // namespace quobex::testing
