// Keys for the line editor's tests, typed at a person's pace or ahead of
// the editor: a pause in the script means "no key waiting" until the editor
// waits for the next key.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>
#include <string>

#include "console/key_source.h"

namespace quobex::testing {

inline constexpr KeyPair kUp{0, 72}, kDown{0, 80}, kLeft{0, 75}, kRight{0, 77};
inline constexpr KeyPair kHome{0, 71}, kEnd{0, 79}, kPageUp{0, 73}, kPageDown{0, 81};
inline constexpr KeyPair kInsert{0, 82}, kDelete{0, 83};
inline constexpr KeyPair kCtrlLeft{0, 115}, kCtrlRight{0, 116}, kCtrlEnd{0, 117};
inline constexpr KeyPair kCtrlHome{0, 119}, kShiftTab{0, 15}, kCtrl2{0, 3};
inline constexpr KeyPair kF1{0, 59}, kF10{0, 68}, kF12{0, 134}, kShiftF1{0, 84};
inline constexpr KeyPair kAltA{0, 30}, kAlt1{0, 120};
inline constexpr KeyPair kCtrlPageUp{0, 132}, kCtrlPageDown{0, 118}, kCtrlPrintScreen{0, 114};
inline constexpr KeyPair kF11{0, 133}, kShiftF12{0, 136}, kCtrlF10{0, 103}, kAltF12{0, 140};
inline constexpr KeyPair kAltZ{0, 44}, kAltP{0, 25}, kAltEquals{0, 131};

// One step of a script: text typed a key at a time, or one key; with
// `ahead` the text's keys all wait together, typed faster than the editor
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

class PacedKeys final : public KeySource {
 public:
  void add(const KeyStep& step) {
    if (step.key) {
      keys_.push_back(*step.key);
      keys_.push_back(std::nullopt);
      return;
    }
    for (const char c : step.text) {
      keys_.push_back(KeyPair{static_cast<std::uint8_t>(c), 0});
      if (!step.ahead) keys_.push_back(std::nullopt);
    }
    if (step.ahead) keys_.push_back(std::nullopt);
  }
  void add(std::initializer_list<KeyStep> steps) {
    for (const auto& step : steps) add(step);
  }
  // One key that waits together with the keys after it, up to a pause.
  void addWaiting(KeyPair key) { keys_.push_back(key); }
  void pause() { keys_.push_back(std::nullopt); }
  std::size_t keysLeft() const {
    std::size_t count = 0;
    for (const auto& key : keys_) count += key.has_value();
    return count;
  }

  bool isRedirectedInput() const override { return false; }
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
};

}  // namespace quobex::testing
