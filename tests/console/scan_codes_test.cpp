// The table of special keys against the PC keyboard's own facts: the scan
// codes the poll lists, the codes no key has, and a key's code with its
// modifiers.
#include "console/scan_codes.h"

#include <gtest/gtest.h>

#include <set>

namespace quobex {
namespace {

// The scan codes the poll hands on, written out key by key from the PC
// keyboard's codes.
std::set<int> listedByTheKeyboard() {
  std::set<int> codes = {72,  80,  75,  77,  71,  79,  73,  81, 82,  83, 115,
                         116, 119, 117, 132, 118, 133, 134, 15, 114, 3};
  for (int code = 59; code <= 68; ++code) codes.insert(code);    // F1 to F10
  for (int code = 84; code <= 113; ++code) codes.insert(code);   // SHIFT, CTRL, ALT+F1 to F10
  for (int code = 135; code <= 140; ++code) codes.insert(code);  // the same with F11, F12
  for (int code = 16; code <= 25; ++code) codes.insert(code);    // ALT+Q to ALT+P
  for (int code = 30; code <= 38; ++code) codes.insert(code);    // ALT+A to ALT+L
  for (int code = 44; code <= 50; ++code) codes.insert(code);    // ALT+Z to ALT+M
  for (int code = 120; code <= 131; ++code) codes.insert(code);  // ALT+1 to ALT+=
  return codes;
}

TEST(SpecialKeysTest, ThePollListsExactlyTheKeyboardsList) {
  const std::set<int> listed = listedByTheKeyboard();
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(isListedScanCode(static_cast<std::uint8_t>(code)), listed.count(code) == 1)
        << "scan code " << code;
  }
}

TEST(SpecialKeysTest, OneRowPerCodeAndNoKeyOnTheCodesOfEnterAndEscape) {
  std::set<int> seen;
  for (const SpecialKey& key : specialKeys()) {
    EXPECT_TRUE(seen.insert(key.scan).second) << "two rows for scan code " << int(key.scan);
  }
  EXPECT_EQ(specialKeyOfScan(13), nullptr);
  EXPECT_EQ(specialKeyOfScan(27), nullptr);
  // Only the four cursor keys, unmodified, have 72, 75, 77 and 80.
  const std::pair<int, NamedKey> arrows[] = {
      {72, NamedKey::Up}, {80, NamedKey::Down}, {75, NamedKey::Left}, {77, NamedKey::Right}};
  for (const auto& [code, named] : arrows) {
    const SpecialKey* key = specialKeyOfScan(static_cast<std::uint8_t>(code));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->key.named, named);
    EXPECT_EQ(key->modifier, Modifier::None);
  }
}

TEST(SpecialKeysTest, CodesOfKeysWithTheirModifiers) {
  constexpr Modifiers kNone{}, kShift{true, false, false}, kAlt{false, true, false},
      kCtrl{false, false, true}, kCtrlAlt{false, true, true};
  struct Named {
    NamedKey key;
    Modifiers modifiers;
    std::optional<std::uint8_t> scan;
  };
  const Named named[] = {
      {NamedKey::Left, kCtrl, 115},
      {NamedKey::Up, kShift, 72},
      {NamedKey::F1, kShift, 84},
      {NamedKey::F10, kAlt, 113},
      {NamedKey::F12, kCtrlAlt, 140},
      {NamedKey::Delete, kAlt, 163},
      {NamedKey::Begin, kNone, 76},
      {NamedKey::Begin, kAlt, std::nullopt},
      {NamedKey::PrintScreen, kCtrl, 114},
      {NamedKey::PrintScreen, kNone, std::nullopt},
      {NamedKey::Pause, kNone, std::nullopt},
  };
  for (const Named& n : named) {
    EXPECT_EQ(scanOfNamedKey(n.key, n.modifiers), n.scan) << int(n.key);
  }
  struct Character {
    char character;
    Modifiers modifiers;
    std::optional<std::uint8_t> scan;
  };
  const Character characters[] = {
      {'q', kAlt, 16},
      {'Q', kAlt, 16},
      {'m', kAlt, 50},
      {'0', kAlt, 129},
      {'=', kAlt, 131},
      {'\t', kShift, 15},
      {'\t', kCtrl, 148},
      {'2', kCtrl, 3},
      {127, kAlt, 14},
      {13, kAlt, 28},
      {'a', kNone, std::nullopt},
      {']', kAlt, std::nullopt},
      {'1', kCtrl, std::nullopt},
  };
  for (const Character& c : characters) {
    EXPECT_EQ(scanOfCharacterKey(c.character, c.modifiers), c.scan) << int(c.character);
  }
}

}  // namespace
}  // namespace quobex
