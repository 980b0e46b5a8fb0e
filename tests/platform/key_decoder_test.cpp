// The key decoder: terminal bytes in, PC key pairs out, time given by the
// test so that a held ESC is settled deterministically.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quobex {
namespace {

using Kind = Decoded::Kind;

constexpr KeyPair special(int scan) { return KeyPair{0, static_cast<std::uint8_t>(scan)}; }
constexpr KeyPair character(int code) { return KeyPair{static_cast<std::uint8_t>(code), 0}; }

// Every key the bytes give while no time passes.
std::vector<KeyPair> keysOf(KeyDecoder& decoder, int quietMs = 0) {
  std::vector<KeyPair> keys;
  for (Decoded d = decoder.next(quietMs); d.kind == Kind::Key; d = decoder.next(quietMs)) {
    keys.push_back(d.key);
  }
  return keys;
}

std::string pairsText(const std::vector<KeyPair>& keys) {
  std::string text;
  for (const KeyPair& key : keys) {
    text += "(" + std::to_string(key.character) + "," + std::to_string(key.scan) + ")";
  }
  return text;
}

// Character keys compare on the character alone: the scan code of an
// ordinary key is not used.
void expectKeys(const std::vector<KeyPair>& actual, const std::vector<KeyPair>& expected,
                const std::string& bytes) {
  ASSERT_EQ(actual.size(), expected.size())
      << "bytes: " << ::testing::PrintToString(bytes) << " gave " << pairsText(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].character, expected[i].character) << ::testing::PrintToString(bytes);
    if (expected[i].character == 0) {
      EXPECT_EQ(actual[i].scan, expected[i].scan) << ::testing::PrintToString(bytes);
    }
  }
}

struct Case {
  std::string bytes;
  std::vector<KeyPair> keys;
};

void runTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    expectKeys(keysOf(decoder), c.keys, c.bytes);
    EXPECT_EQ(decoder.held(), 0u) << ::testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoderTest, OrdinaryKeysAndControlCodes) {
  runTable({
      {"a", {character('a')}},
      {"H", {character('H')}},
      {"\r", {character(13)}},
      {"\n", {character(10)}},
      {"\t", {character(9)}},
      {"\x7f", {character(8)}},
      {"\x08", {character(8)}},
      {"\x03", {character(3)}},
      {std::string(1, '\0'), {special(3)}},
      {"ab1", {character('a'), character('b'), character('1')}},
  });
}

TEST(KeyDecoderTest, CursorAndEditingKeysInTheirVariants) {
  runTable({
      {"\x1b[A", {special(72)}},
      {"\x1bOA", {special(72)}},
      {"\x1b[B", {special(80)}},
      {"\x1b[C", {special(77)}},
      {"\x1b[D", {special(75)}},
      {"\x1b[H", {special(71)}},
      {"\x1b[F", {special(79)}},
      {"\x1bOH", {special(71)}},
      {"\x1b[1~", {special(71)}},
      {"\x1b[4~", {special(79)}},
      {"\x1b[7~", {special(71)}},
      {"\x1b[8~", {special(79)}},
      {"\x1b[5~", {special(73)}},
      {"\x1b[6~", {special(81)}},
      {"\x1b[2~", {special(82)}},
      {"\x1b[3~", {special(83)}},
      {"\x1b[Z", {special(15)}},
      {"\x1b[E", {special(76)}},
  });
}

TEST(KeyDecoderTest, ModifiersInXtermParameters) {
  runTable({
      {"\x1b[1;5D", {special(115)}},   // CTRL+LEFT
      {"\x1b[1;5C", {special(116)}},   // CTRL+RIGHT
      {"\x1b[1;5H", {special(119)}},   // CTRL+HOME
      {"\x1b[1;5F", {special(117)}},   // CTRL+END
      {"\x1b[5;5~", {special(132)}},   // CTRL+PAGE UP
      {"\x1b[6;5~", {special(118)}},   // CTRL+PAGE DOWN
      {"\x1b[1;2A", {special(72)}},    // SHIFT+UP is UP
      {"\x1b[1;3B", {special(160)}},   // ALT+DOWN, unlisted
      {"\x1b[15;2~", {special(88)}},   // SHIFT+F5
      {"\x1b[24;3~", {special(140)}},  // ALT+F12
      {"\x1b[23;5~", {special(137)}},  // CTRL+F11
      {"\x1b[1;2P", {special(84)}},    // SHIFT+F1
      {"\x1b[1;5S", {special(97)}},    // CTRL+F4
      {"\x1b[1;7D", {special(155)}},   // CTRL+ALT+LEFT: ALT wins
      {"\x1b[1;9C", {special(77)}},    // SUPER+RIGHT: super is no PC modifier
  });
}

TEST(KeyDecoderTest, FunctionKeysOfXtermAndTheLinuxConsole) {
  runTable({
      {"\x1bOP", {special(59)}},   {"\x1bOQ", {special(60)}},    {"\x1bOR", {special(61)}},
      {"\x1bOS", {special(62)}},   {"\x1b[15~", {special(63)}},  {"\x1b[17~", {special(64)}},
      {"\x1b[21~", {special(68)}}, {"\x1b[23~", {special(133)}}, {"\x1b[24~", {special(134)}},
      {"\x1b[[A", {special(59)}},  {"\x1b[[B", {special(60)}},   {"\x1b[[E", {special(63)}},
      {"\x1b[25~", {special(86)}},  // Linux console SHIFT+F3
      {"\x1b[34~", {special(93)}},  // Linux console SHIFT+F10
      {"\x1bO5P", {special(94)}},   // CTRL+F1 with the modifier in SS3
      {"\x1b[11~", {special(59)}},  // rxvt F1
      {"\x1b[2$", {special(82)}},   // rxvt SHIFT+INSERT
      {"\x1b[5^", {special(132)}},  // rxvt CTRL+PAGE UP
      {"\x1bOd", {special(115)}},   // rxvt CTRL+LEFT
  });
}

TEST(KeyDecoderTest, AltAsAnEscapePrefix) {
  runTable({
      {"\x1bx", {special(45)}},  // ALT+X
      {"\x1bq", {special(16)}},  // ALT+Q
      {"\x1bP", {special(25)}},  // ALT+SHIFT+P, letter key P
      {"\x1bm", {special(50)}},  // ALT+M
      {"\x1b"
       "1",
       {special(120)}},  // ALT+1
      {"\x1b"
       "0",
       {special(129)}},                  // ALT+0
      {"\x1b-", {special(130)}},         // ALT+minus
      {"\x1b=", {special(131)}},         // ALT+equals
      {"\x1b\x7f", {special(14)}},       // ALT+BACKSPACE, unlisted
      {"\x1b\x1b[A", {special(152)}},    // ALT+UP as ESC before the sequence
      {"\x1b\x1b[15~", {special(108)}},  // ALT+F5
  });
}

TEST(KeyDecoderTest, Utf8BecomesCodePage437AndOtherCharactersAreDropped) {
  runTable({
      {"\xc3\xa9", {character(130)}},      // é
      {"\xe2\x95\x90", {character(205)}},  // ═
      {"\xe2\x8c\x82", {character(127)}},  // ⌂
      {"\xc3\xa9x", {character(130), character('x')}},
      {"\xe2\x82\xac"
       "a",
       {character('a')}},  // € has no code page 437 form
      {"\xf0\x9f\x98\x80"
       "b",
       {character('b')}},
      {"\xff"
       "c",
       {character('c')}},    // not UTF-8
      {"\x1b\xc3\xa9", {}},  // ALT+é: no PC key
  });
}

TEST(KeyDecoderTest, KittyKeyReportsGiveTheSamePairs) {
  runTable({
      {"\x1b[27u", {character(27)}},
      {"\x1b[13u", {character(13)}},
      {"\x1b[13;5u", {character(10)}},   // CTRL+ENTER
      {"\x1b[99;5u", {character(3)}},    // CTRL+C stays 3
      {"\x1b[97;5u", {character(1)}},    // CTRL+A
      {"\x1b[122;5u", {character(26)}},  // CTRL+Z
      {"\x1b[97;3u", {special(30)}},     // ALT+A
      {"\x1b[97;2u", {character('A')}},
      {"\x1b[9;2u", {special(15)}},       // SHIFT+TAB
      {"\x1b[127u", {character(8)}},      // BACKSPACE
      {"\x1b[127;3u", {special(14)}},     // ALT+BACKSPACE
      {"\x1b[50;5u", {special(3)}},       // CTRL+2
      {"\x1b[233u", {character(130)}},    // é
      {"\x1b[57399u", {character('0')}},  // keypad 0
      {"\x1b[57414u", {character(13)}},   // keypad ENTER
      {"\x1b[57419u", {special(72)}},     // keypad UP
      {"\x1b[57362u", {KeyPair{0, 0}}},   // PAUSE is CTRL+BREAK
      {"\x1b[97;5:3u", {}},               // a release
      {"\x1b[57441;2u", {}},              // left SHIFT alone
      {"\x1b[1;5A\x1b[99;5u", {special(141), character(3)}},
  });
}

// The keypad's digits and signs with CTRL or ALT are no PC key: they must not
// turn into CTRL+2, CTRL+^, ALT+1, ALT+minus and the like.
TEST(KeyDecoderTest, KeypadCharactersWithCtrlOrAltGiveNothing) {
  runTable({
      {"\x1b[57401;5u", {}},               // CTRL+keypad 2
      {"\x1b[57405;5u", {}},               // CTRL+keypad 6
      {"\x1b[57412;5u", {}},               // CTRL+keypad minus
      {"\x1b[57400;3u", {}},               // ALT+keypad 1
      {"\x1b[57412;3u", {}},               // ALT+keypad minus
      {"\x1b[57415;3u", {}},               // ALT+keypad equals
      {"\x1bO5r", {}},                     // CTRL+keypad 2, application keypad
      {"\x1bO3m", {}},                     // ALT+keypad minus, application keypad
      {"\x1b\x1bOq", {}},                  // ALT as ESC before keypad 1
      {"\x1b[57414;5u", {character(10)}},  // CTRL+keypad ENTER is CTRL+ENTER
      {"\x1bO5M", {character(10)}},
      {"\x1b[57400;2u", {character('1')}},
      {"\x1bOr", {character('2')}},
  });
}

// Keys the table does not list give nothing, never a listed pair: no special
// key has the scan code 27, and CTRL+2 is the NUL character alone.
TEST(KeyDecoderTest, UnlistedKeysNeverPassForListedOnes) {
  runTable({
      {"\x1b]", {}},                        // ALT+]
      {"\x1b[93;3u", {}},                   // ALT+] as a key report
      {"\x1b" + std::string(1, '\0'), {}},  // ALT with the NUL character
      {"\x1b\x1b[a", {special(152)}},       // rxvt ALT+SHIFT+UP is ALT+UP
      {"\x1b\x1bOd", {special(155)}},       // rxvt ALT+CTRL+LEFT is ALT+LEFT
      {"\xe0\x80\x9b", {}},                 // an overlong ESC is not UTF-8
      {"\xe0\x81\x81", {}},                 // an overlong "A"
      {"\xc3\xa9", {character(130)}},
  });
}

// A character typed as text is never a control key: the pictures of the codes
// below 32 would otherwise pass for CTRL+C, ENTER, ESCAPE or BACKSPACE.
TEST(KeyDecoderTest, TypedPicturesOfControlCodesGiveNothing) {
  runTable({
      {"\xe2\x99\xa5", {}},  // ♥, code 3: CTRL+C
      {"\xe2\x99\xaa", {}},  // ♪, code 13: ENTER
      {"\xe2\x86\x90", {}},  // ←, code 27: ESCAPE
      {"\xe2\x97\x98", {}},  // ◘, code 8: BACKSPACE
      {"\xe2\x98\xba"
       "a",
       {character('a')}},    // ☺, code 1
      {"\x1b[9829;2u", {}},  // ♥ as a key report
  });
}

// Other forms terminals use for modified keys: xterm's and tmux's
// CSI 27 ; modifiers ; code ~ and the SS3 form with two parameters.
TEST(KeyDecoderTest, OtherModifiedKeyForms) {
  runTable({
      {"\x1b[27;5;13~", {character(10)}},  // CTRL+ENTER
      {"\x1b[27;5;99~", {character(3)}},   // CTRL+C
      {"\x1b[27;3;97~", {special(30)}},    // ALT+A
      {"\x1b[27;2;9~", {special(15)}},     // SHIFT+TAB
      {"\x1b[27;5;50~", {special(3)}},     // CTRL+2
      {"\x1b[27;5;49~", {}},               // CTRL+1: no PC key
      {"\x1b[27;5;57401~", {}},            // out of range of a character
      {"\x1bO1;2P", {special(84)}},        // SHIFT+F1
      {"\x1bO1;5S", {special(97)}},        // CTRL+F4
      {"\x1bO1;3A", {special(152)}},       // ALT+UP
      {"\x1bO5D", {special(115)}},         // CTRL+LEFT
  });
}

TEST(KeyDecoderTest, TerminalRepliesAreToldApartFromKeys) {
  KeyDecoder decoder;
  decoder.feed("\x1b[?1u\x1b[?62;22cA\x1b[I");
  EXPECT_EQ(decoder.next(0).kind, Kind::KittyReply);
  EXPECT_EQ(decoder.next(0).kind, Kind::DeviceAttributes);
  EXPECT_EQ(decoder.next(0), (Decoded{Kind::Key, KeyPair{'A', 0}}));
  EXPECT_EQ(decoder.next(0).kind, Kind::Nothing);  // focus report dropped
}

TEST(KeyDecoderTest, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore);
  EXPECT_EQ(decoder.next(kEscapeTimeoutMs - 1).kind, Kind::NeedMore);
  const Decoded settled = decoder.next(kEscapeTimeoutMs);
  EXPECT_EQ(settled.kind, Kind::Key);
  EXPECT_EQ(settled.key.character, 27);
  EXPECT_EQ(decoder.held(), 0u);
}

TEST(KeyDecoderTest, HeldPrefixesSettleAfterTheTimeout) {
  const std::vector<Case> cases = {
      {"\x1b\x1b", {character(27), character(27)}},
      {"\x1b[", {special(26)}},  // ALT+[
      {"\x1bO", {special(24)}},  // ALT+O
      {"\x1b[1;", {}},           // a broken sequence is dropped
      {"\xc3", {}},              // a broken UTF-8 lead is dropped
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore) << ::testing::PrintToString(c.bytes);
    expectKeys(keysOf(decoder, kEscapeTimeoutMs), c.keys, c.bytes);
    EXPECT_EQ(decoder.held(), 0u);
  }
}

TEST(KeyDecoderTest, SequencesSplitIntoPiecesGiveOneKey) {
  const std::vector<Case> cases = {
      {"\x1b[1;5D", {special(115)}},      {"\x1b[24;3~", {special(140)}},
      {"\x1bOP", {special(59)}},          {"\x1b[[A", {special(59)}},
      {"\xe2\x95\x90", {character(205)}}, {"\x1b[99;5u", {character(3)}},
  };
  for (const Case& c : cases) {
    // Every split of the bytes into two pieces, the first piece waiting.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      decoder.feed(c.bytes.substr(0, cut));
      EXPECT_EQ(decoder.next(5).kind, Kind::NeedMore) << ::testing::PrintToString(c.bytes) << cut;
      decoder.feed(c.bytes.substr(cut));
      expectKeys(keysOf(decoder), c.keys, c.bytes);
    }
    // One byte at a time.
    KeyDecoder decoder;
    std::vector<KeyPair> keys;
    for (const char byte : c.bytes) {
      decoder.feed(std::string(1, byte));
      for (const KeyPair& key : keysOf(decoder)) keys.push_back(key);
    }
    expectKeys(keys, c.keys, c.bytes);
  }
}

TEST(KeyDecoderTest, OverlongSequencesAreThrownAwayWithoutGrowing) {
  KeyDecoder decoder;
  decoder.feed("\x1b[" + std::string(200, '1'));
  EXPECT_EQ(decoder.next(0).kind, Kind::Nothing);
  EXPECT_LE(decoder.held(), kLongestSequence);
}

TEST(KeyDecoderTest, BrokenSequenceIsDroppedUpToTheOddByte) {
  runTable({{"\x1b[1\x1b[A", {special(72)}}, {"\x1b[12\x03", {character(3)}}});
}

}  // namespace
}  // namespace quobex
