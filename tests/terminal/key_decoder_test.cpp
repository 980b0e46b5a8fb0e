// The key decoder: terminal bytes in, PC key pairs out, time given by the
// test so that a held ESC is settled deterministically.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/terminal/capabilities.h"

namespace quobex {

// Failures show what the decoder gave in words.
void PrintTo(const Decoded& decoded, std::ostream* out) {
  *out << "{kind " << static_cast<int>(decoded.kind) << " key (" << int(decoded.key.character)
       << "," << int(decoded.key.scan) << ") style " << decoded.style << " string "
       << static_cast<int>(decoded.string.kind) << " "
       << ::testing::PrintToString(decoded.string.payload) << "}";
}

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

  // ESCAPE typed just before the replies arrive (within the delay): no key
  // starts CSI ?, so it is ESCAPE and the replies, not ALT with a sequence.
  KeyDecoder typedAhead;
  typedAhead.feed("\x1b\x1b[?62;22c");
  EXPECT_EQ(typedAhead.next(0), (Decoded{Kind::Key, KeyPair{27, 1}}));
  EXPECT_EQ(typedAhead.next(0).kind, Kind::DeviceAttributes);
}

// Everything the held bytes give while no time passes, keys and answers.
std::vector<Decoded> allOf(KeyDecoder& decoder, int quietMs = 0) {
  std::vector<Decoded> all;
  for (Decoded d = decoder.next(quietMs); d.kind != Kind::Nothing && d.kind != Kind::NeedMore;
       d = decoder.next(quietMs)) {
    all.push_back(d);
  }
  return all;
}

Decoded keyOf(KeyPair key) { return Decoded{Kind::Key, key}; }
Decoded stringOf(ControlStringKind kind, std::string payload) {
  return Decoded{Kind::ControlString, {}, 0, ControlString{kind, std::move(payload)}};
}

struct StringCase {
  std::string bytes;
  std::vector<Decoded> decoded;
};

// Control strings (answers to queries, a title another program set, pasted
// data) and mouse reports between two typed letters: whatever they hold,
// none of their bytes is a key, and each string is handed on whole.
const std::vector<StringCase>& controlStringCases() {
  static const std::vector<StringCase> cases = {
      {"a\x1b]11;rgb:0000/0000/0000\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Osc, "11;rgb:0000/0000/0000"),
        keyOf(character('b'))}},
      {"a\x1b]4;6;rgb:cdcd/0000/0000\x07"
       "b",
       {keyOf(character('a')), stringOf(ControlStringKind::Osc, "4;6;rgb:cdcd/0000/0000"),
        keyOf(character('b'))}},
      // Letters that would move and step the form, CTRL+C and ENTER.
      {"a\x1b]0;PPPMMMHK\x03\r\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Osc, "0;PPPMMMHK\x03\r"),
        keyOf(character('b'))}},
      {"a\x1bP1+r636F6C6F7273=323536\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Dcs, "1+r636F6C6F7273=323536"),
        keyOf(character('b'))}},
      {"a\x1bP0$r\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Dcs, "0$r"), keyOf(character('b'))}},
      {"a\x1b_Gi=1;OK\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Apc, "Gi=1;OK"), keyOf(character('b'))}},
      {"a\x1b^private\x07"
       "b",
       {keyOf(character('a')), stringOf(ControlStringKind::Pm, "private"), keyOf(character('b'))}},
      {"a\x1bXstart of \xc3\xa9\x1b\\b",
       {keyOf(character('a')), stringOf(ControlStringKind::Sos, "start of \xc3\xa9"),
        keyOf(character('b'))}},
      {"a\x1b]\x07"
       "b",
       {keyOf(character('a')), stringOf(ControlStringKind::Osc, ""), keyOf(character('b'))}},
      // The cursor style answer keeps its own meaning.
      {"a\x1bP1$r2 q\x1b\\b",
       {keyOf(character('a')), Decoded{Kind::CursorStyle, {}, 2}, keyOf(character('b'))}},
      // X10 mouse reports: ESC [ M and three bytes of any value.
      {"a\x1b[M !!b", {keyOf(character('a')), keyOf(character('b'))}},
      {"a\x1b[M#\xe0\xff"
       "b",
       {keyOf(character('a')), keyOf(character('b'))}},
      {"a\x1b\x1b[M !!b", {keyOf(character('a')), keyOf(character('b'))}},
  };
  return cases;
}

TEST(KeyDecoderTest, ControlStringsAndMouseReportsAreNeverKeys) {
  for (const StringCase& c : controlStringCases()) {
    KeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_EQ(allOf(decoder), c.decoded) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoder.held(), 0u) << ::testing::PrintToString(c.bytes);
  }
}

// The same in two pieces cut anywhere after the introducer, the first piece
// waiting a little: one string still, no key from its bytes.
TEST(KeyDecoderTest, ControlStringsSplitIntoPiecesAreStillWhole) {
  for (const StringCase& c : controlStringCases()) {
    const std::size_t introducer = c.bytes.find('\x1b', 1);
    for (std::size_t cut = introducer + 3; cut + 1 < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      decoder.feed(c.bytes.substr(0, cut));
      std::vector<Decoded> all = allOf(decoder, 5);
      EXPECT_EQ(decoder.next(5).kind, Kind::NeedMore) << ::testing::PrintToString(c.bytes) << cut;
      decoder.feed(c.bytes.substr(cut));
      for (Decoded& d : allOf(decoder)) all.push_back(std::move(d));
      EXPECT_EQ(all, c.decoded) << ::testing::PrintToString(c.bytes) << " cut " << cut;
    }
  }
}

// A string the input leaves unfinished for the ESCAPE delay is dropped, and
// so is one an ESC breaks off, which starts what follows; one longer than
// the bound is skipped to its end without being kept. The keys after each
// are read again.
TEST(KeyDecoderTest, UnfinishedAndOverlongControlStringsAreDroppedWhole) {
  {
    KeyDecoder decoder;
    decoder.feed("\x1b]11;rgb:00");
    EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore);
    EXPECT_EQ(allOf(decoder, kDefaultEscapeDelayMs), std::vector<Decoded>{});
    EXPECT_EQ(decoder.held(), 0u);
    decoder.feed("x");
    EXPECT_EQ(allOf(decoder), std::vector<Decoded>{keyOf(character('x'))});
  }
  {
    KeyDecoder decoder;
    decoder.feed("\x1b]0;title\x1b[A");
    EXPECT_EQ(allOf(decoder), std::vector<Decoded>{keyOf(special(72))});
  }
  for (const std::string terminator : {"\x07", "\x1b\\"}) {
    KeyDecoder decoder;
    decoder.feed("\x1b]52;c;");
    for (int piece = 0; piece < 40; ++piece) {
      decoder.feed(std::string(512, 'H'));
      EXPECT_EQ(allOf(decoder), std::vector<Decoded>{});
      EXPECT_LE(decoder.held(), kLongestControlString + 2);
    }
    decoder.feed(terminator + "x");
    EXPECT_EQ(allOf(decoder), std::vector<Decoded>{keyOf(character('x'))});
    EXPECT_EQ(decoder.held(), 0u);
  }
  {
    KeyDecoder decoder;
    decoder.feed("\x1b]" + std::string(kLongestControlString + 10, 'P'));
    EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore);  // the rest of it is still to come
    EXPECT_EQ(allOf(decoder, kDefaultEscapeDelayMs), std::vector<Decoded>{});
    EXPECT_EQ(decoder.held(), 0u);
    decoder.feed("x");
    EXPECT_EQ(allOf(decoder), std::vector<Decoded>{keyOf(character('x'))});
  }
}

// The answers to the colour questions come whole, with their payload, up to
// ST or BEL, in one read or in pieces; the keys after them stay keys.
TEST(KeyDecoderTest, AnswerStringsComeWholeWithTheirPayload) {
  struct AnswerCase {
    std::string bytes;
    ControlStringKind kind;
    std::string payload;
    std::vector<KeyPair> keysAfter;
  };
  const AnswerCase cases[] = {
      {"\x1bP1+r636f6c6f7273=323536\x1b\\a",
       ControlStringKind::Dcs,
       "1+r636f6c6f7273=323536",
       {character('a')}},
      {"\x1bP0+r524742\x1b\\", ControlStringKind::Dcs, "0+r524742", {}},
      {"\x1bP0+r\x1b\\", ControlStringKind::Dcs, "0+r", {}},
      {"\x1b]4;255;rgb:eeee/eeee/eeee\a", ControlStringKind::Osc, "4;255;rgb:eeee/eeee/eeee", {}},
      {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\x",
       ControlStringKind::Osc,
       "4;255;rgb:eeee/eeee/eeee",
       {character('x')}},
  };
  for (const AnswerCase& c : cases) {
    for (const std::size_t split : {c.bytes.size(), std::size_t{3}, c.bytes.size() / 2}) {
      const std::string what =
          ::testing::PrintToString(c.bytes) + " split at " + std::to_string(split);
      KeyDecoder decoder;
      decoder.feed(c.bytes.substr(0, split));
      Decoded first = decoder.next(0);
      if (split < c.bytes.size()) {
        EXPECT_EQ(first.kind, Kind::NeedMore) << what;
        decoder.feed(c.bytes.substr(split));
        first = decoder.next(0);
      }
      EXPECT_EQ(first, stringOf(c.kind, c.payload)) << what;
      expectKeys(keysOf(decoder), c.keysAfter, c.bytes);
    }
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore);
  EXPECT_EQ(decoder.next(kDefaultEscapeDelayMs - 1).kind, Kind::NeedMore);
  const Decoded settled = decoder.next(kDefaultEscapeDelayMs);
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
    expectKeys(keysOf(decoder, kDefaultEscapeDelayMs), c.keys, c.bytes);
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

// A slow link can hold an ESC apart from the rest of its sequence: within
// the delay the pieces are one key, past it the ESC is ESCAPE.
TEST(KeyDecoderTest, EscapeSplitFromItsSequenceByLessAndByMoreThanTheDelay) {
  struct Split {
    int delayMs;
    int pauseMs;
    std::vector<KeyPair> keys;
  };
  const Split splits[] = {
      {kDefaultEscapeDelayMs, 60, {special(80)}},  // DOWN over a slow link
      {kDefaultEscapeDelayMs, kDefaultEscapeDelayMs - 1, {special(80)}},
      {kDefaultEscapeDelayMs,
       kDefaultEscapeDelayMs,
       {character(27), character('['), character('B')}},
      {25, 24, {special(80)}},
      {25, 30, {character(27), character('['), character('B')}},
      {1000, 600, {special(80)}},
      {0, 0, {character(27), character('['), character('B')}},
  };
  for (const Split& split : splits) {
    KeyDecoderSettings settings;
    settings.escapeDelayMs = split.delayMs;
    KeyDecoder decoder(settings);
    decoder.feed("\x1b");
    std::vector<KeyPair> keys = keysOf(decoder, split.pauseMs);
    decoder.feed("[B");
    for (const KeyPair& key : keysOf(decoder)) keys.push_back(key);
    expectKeys(
        keys, split.keys,
        "delay " + std::to_string(split.delayMs) + " pause " + std::to_string(split.pauseMs));
  }
}

// The keyboard protocol sends ESCAPE as a whole sequence: it acts at once,
// however long the delay.
TEST(KeyDecoderTest, EscapeOfTheKeyboardProtocolActsAtOnce) {
  KeyDecoderSettings settings;
  settings.escapeDelayMs = 5000;
  KeyDecoder decoder(settings);
  decoder.feed("\x1b[27u");
  expectKeys(keysOf(decoder, 0), {character(27)}, "CSI 27 u");
}

TEST(KeyDecoderTest, EscapeDelayFromTheEnvironmentInMilliseconds) {
  EXPECT_EQ(escapeDelayFromEnvironment(nullptr), kDefaultEscapeDelayMs);
  EXPECT_EQ(escapeDelayFromEnvironment(""), kDefaultEscapeDelayMs);
  EXPECT_EQ(escapeDelayFromEnvironment("25"), 25);
  EXPECT_EQ(escapeDelayFromEnvironment("0"), 0);
  EXPECT_EQ(escapeDelayFromEnvironment("1000"), 1000);
  EXPECT_EQ(escapeDelayFromEnvironment("fast"), kDefaultEscapeDelayMs);
  EXPECT_EQ(escapeDelayFromEnvironment("-5"), kDefaultEscapeDelayMs);
  EXPECT_EQ(escapeDelayFromEnvironment("99999999999"), 60000);
}

// What the installed terminfo entries list (infocmp -1 -x), in keypad-transmit
// mode, and the PC key each string stands for.
struct ListedKey {
  std::string terminal;
  std::string capability;
  std::string bytes;
  KeyPair key;
};

const std::vector<ListedKey>& listedKeys() {
  static const std::vector<ListedKey> rows = {
      // st-256color
      {"st-256color", "kcuu1", "\x1bOA", special(72)},
      {"st-256color", "kcud1", "\x1bOB", special(80)},
      {"st-256color", "kcub1", "\x1bOD", special(75)},
      {"st-256color", "kcuf1", "\x1bOC", special(77)},
      {"st-256color", "khome", "\x1b[1~", special(71)},
      {"st-256color", "kend", "\x1b[4~", special(79)},
      {"st-256color", "kpp", "\x1b[5~", special(73)},
      {"st-256color", "knp", "\x1b[6~", special(81)},
      {"st-256color", "kich1", "\x1b[2~", special(82)},
      {"st-256color", "kdch1", "\x1b[3~", special(83)},
      {"st-256color", "kbs", "\x7f", character(8)},
      {"st-256color", "kf1", "\x1bOP", special(59)},
      {"st-256color", "kf2", "\x1bOQ", special(60)},
      {"st-256color", "kf3", "\x1bOR", special(61)},
      {"st-256color", "kf4", "\x1bOS", special(62)},
      {"st-256color", "kf5", "\x1b[15~", special(63)},
      {"st-256color", "kf6", "\x1b[17~", special(64)},
      {"st-256color", "kf7", "\x1b[18~", special(65)},
      {"st-256color", "kf8", "\x1b[19~", special(66)},
      {"st-256color", "kf9", "\x1b[20~", special(67)},
      {"st-256color", "kf10", "\x1b[21~", special(68)},
      {"st-256color", "kf11", "\x1b[23~", special(133)},
      {"st-256color", "kf12", "\x1b[24~", special(134)},
      {"st-256color", "kLFT", "\x1b[1;2D", special(75)},
      {"st-256color", "kRIT", "\x1b[1;2C", special(77)},
      {"st-256color", "kHOM", "\x1b[1;2H", special(71)},
      {"st-256color", "kEND", "\x1b[1;2F", special(79)},
      {"st-256color", "kPRV", "\x1b[5;2~", special(73)},
      {"st-256color", "kNXT", "\x1b[6;2~", special(81)},
      {"st-256color", "kIC", "\x1b[2;2~", special(82)},
      {"st-256color", "kDC", "\x1b[3;2~", special(83)},
      {"st-256color", "kri", "\x1b[1;2A", special(72)},
      {"st-256color", "kind", "\x1b[1;2B", special(80)},
      {"st-256color", "kLFT3", "\x1b[1;3D", special(155)},
      {"st-256color", "kRIT3", "\x1b[1;3C", special(157)},
      {"st-256color", "kUP3", "\x1b[1;3A", special(152)},
      {"st-256color", "kDN3", "\x1b[1;3B", special(160)},
      {"st-256color", "kPRV3", "\x1b[5;3~", special(153)},
      {"st-256color", "kNXT3", "\x1b[6;3~", special(161)},
      {"st-256color", "kLFT5", "\x1b[1;5D", special(115)},
      {"st-256color", "kRIT5", "\x1b[1;5C", special(116)},
      {"st-256color", "kUP5", "\x1b[1;5A", special(141)},
      {"st-256color", "kDN5", "\x1b[1;5B", special(145)},
      {"st-256color", "kPRV5", "\x1b[5;5~", special(132)},
      {"st-256color", "kNXT5", "\x1b[6;5~", special(118)},
      {"st-256color", "kf13", "\x1b[1;2P", special(84)},
      {"st-256color", "kf14", "\x1b[1;2Q", special(85)},
      {"st-256color", "kf15", "\x1b[1;2R", special(86)},
      {"st-256color", "kf16", "\x1b[1;2S", special(87)},
      {"st-256color", "kf17", "\x1b[15;2~", special(88)},
      {"st-256color", "kf18", "\x1b[17;2~", special(89)},
      {"st-256color", "kf19", "\x1b[18;2~", special(90)},
      {"st-256color", "kf20", "\x1b[19;2~", special(91)},
      {"st-256color", "kf21", "\x1b[20;2~", special(92)},
      {"st-256color", "kf22", "\x1b[21;2~", special(93)},
      {"st-256color", "kf23", "\x1b[23;2~", special(135)},
      {"st-256color", "kf24", "\x1b[24;2~", special(136)},
      {"st-256color", "kf25", "\x1b[1;5P", special(94)},
      {"st-256color", "kf26", "\x1b[1;5Q", special(95)},
      {"st-256color", "kf27", "\x1b[1;5R", special(96)},
      {"st-256color", "kf28", "\x1b[1;5S", special(97)},
      {"st-256color", "kf29", "\x1b[15;5~", special(98)},
      {"st-256color", "kf30", "\x1b[17;5~", special(99)},
      {"st-256color", "kf31", "\x1b[18;5~", special(100)},
      {"st-256color", "kf32", "\x1b[19;5~", special(101)},
      {"st-256color", "kf33", "\x1b[20;5~", special(102)},
      {"st-256color", "kf34", "\x1b[21;5~", special(103)},
      {"st-256color", "kf35", "\x1b[23;5~", special(137)},
      {"st-256color", "kf36", "\x1b[24;5~", special(138)},
      {"st-256color", "kf37", "\x1b[1;6P", special(94)},
      {"st-256color", "kf38", "\x1b[1;6Q", special(95)},
      {"st-256color", "kf39", "\x1b[1;6R", special(96)},
      {"st-256color", "kf40", "\x1b[1;6S", special(97)},
      {"st-256color", "kf41", "\x1b[15;6~", special(98)},
      {"st-256color", "kf42", "\x1b[17;6~", special(99)},
      {"st-256color", "kf43", "\x1b[18;6~", special(100)},
      {"st-256color", "kf44", "\x1b[19;6~", special(101)},
      {"st-256color", "kf45", "\x1b[20;6~", special(102)},
      {"st-256color", "kf46", "\x1b[21;6~", special(103)},
      {"st-256color", "kf47", "\x1b[23;6~", special(137)},
      {"st-256color", "kf48", "\x1b[24;6~", special(138)},
      {"st-256color", "kf49", "\x1b[1;3P", special(104)},
      {"st-256color", "kf50", "\x1b[1;3Q", special(105)},
      {"st-256color", "kf51", "\x1b[1;3R", special(106)},
      {"st-256color", "kf52", "\x1b[1;3S", special(107)},
      {"st-256color", "kf53", "\x1b[15;3~", special(108)},
      {"st-256color", "kf54", "\x1b[17;3~", special(109)},
      {"st-256color", "kf55", "\x1b[18;3~", special(110)},
      {"st-256color", "kf56", "\x1b[19;3~", special(111)},
      {"st-256color", "kf57", "\x1b[20;3~", special(112)},
      {"st-256color", "kf58", "\x1b[21;3~", special(113)},
      {"st-256color", "kf59", "\x1b[23;3~", special(139)},
      {"st-256color", "kf60", "\x1b[24;3~", special(140)},
      {"st-256color", "kf61", "\x1b[1;4P", special(104)},
      {"st-256color", "kf62", "\x1b[1;4Q", special(105)},
      {"st-256color", "kf63", "\x1b[1;4R", special(106)},
      // rxvt-unicode-256color
      {"rxvt-unicode-256color", "kcuu1", "\x1b[A", special(72)},
      {"rxvt-unicode-256color", "kcud1", "\x1b[B", special(80)},
      {"rxvt-unicode-256color", "kcub1", "\x1b[D", special(75)},
      {"rxvt-unicode-256color", "kcuf1", "\x1b[C", special(77)},
      {"rxvt-unicode-256color", "khome", "\x1b[7~", special(71)},
      {"rxvt-unicode-256color", "kend", "\x1b[8~", special(79)},
      {"rxvt-unicode-256color", "kpp", "\x1b[5~", special(73)},
      {"rxvt-unicode-256color", "knp", "\x1b[6~", special(81)},
      {"rxvt-unicode-256color", "kich1", "\x1b[2~", special(82)},
      {"rxvt-unicode-256color", "kdch1", "\x1b[3~", special(83)},
      {"rxvt-unicode-256color", "kbs", "\x7f", character(8)},
      {"rxvt-unicode-256color", "kcbt", "\x1b[Z", special(15)},
      {"rxvt-unicode-256color", "kf1", "\x1b[11~", special(59)},
      {"rxvt-unicode-256color", "kf2", "\x1b[12~", special(60)},
      {"rxvt-unicode-256color", "kf3", "\x1b[13~", special(61)},
      {"rxvt-unicode-256color", "kf4", "\x1b[14~", special(62)},
      {"rxvt-unicode-256color", "kf5", "\x1b[15~", special(63)},
      {"rxvt-unicode-256color", "kf6", "\x1b[17~", special(64)},
      {"rxvt-unicode-256color", "kf7", "\x1b[18~", special(65)},
      {"rxvt-unicode-256color", "kf8", "\x1b[19~", special(66)},
      {"rxvt-unicode-256color", "kf9", "\x1b[20~", special(67)},
      {"rxvt-unicode-256color", "kf10", "\x1b[21~", special(68)},
      {"rxvt-unicode-256color", "kf11", "\x1b[23~", special(133)},
      {"rxvt-unicode-256color", "kf12", "\x1b[24~", special(134)},
      {"rxvt-unicode-256color", "kLFT", "\x1b[d", special(75)},
      {"rxvt-unicode-256color", "kRIT", "\x1b[c", special(77)},
      {"rxvt-unicode-256color", "kHOM", "\x1b[7$", special(71)},
      {"rxvt-unicode-256color", "kEND", "\x1b[8$", special(79)},
      {"rxvt-unicode-256color", "kPRV", "\x1b[5$", special(73)},
      {"rxvt-unicode-256color", "kNXT", "\x1b[6$", special(81)},
      {"rxvt-unicode-256color", "kIC", "\x1b[2$", special(82)},
      {"rxvt-unicode-256color", "kDC", "\x1b[3$", special(83)},
      {"rxvt-unicode-256color", "kLFT5", "\x1bOd", special(115)},
      {"rxvt-unicode-256color", "kRIT5", "\x1bOc", special(116)},
      {"rxvt-unicode-256color", "kUP5", "\x1bOa", special(141)},
      {"rxvt-unicode-256color", "kDN5", "\x1bOb", special(145)},
      {"rxvt-unicode-256color", "kHOM5", "\x1b[7^", special(119)},
      {"rxvt-unicode-256color", "kEND5", "\x1b[8^", special(117)},
      {"rxvt-unicode-256color", "kPRV5", "\x1b[5^", special(132)},
      {"rxvt-unicode-256color", "kNXT5", "\x1b[6^", special(118)},
      {"rxvt-unicode-256color", "kIC5", "\x1b[2^", special(146)},
      {"rxvt-unicode-256color", "kDC5", "\x1b[3^", special(147)},
      {"rxvt-unicode-256color", "kf13", "\x1b[25~", special(86)},
      {"rxvt-unicode-256color", "kf14", "\x1b[26~", special(87)},
      {"rxvt-unicode-256color", "kf15", "\x1b[28~", special(88)},
      {"rxvt-unicode-256color", "kf16", "\x1b[29~", special(89)},
      {"rxvt-unicode-256color", "kf17", "\x1b[31~", special(90)},
      {"rxvt-unicode-256color", "kf18", "\x1b[32~", special(91)},
      {"rxvt-unicode-256color", "kf19", "\x1b[33~", special(92)},
      {"rxvt-unicode-256color", "kf20", "\x1b[34~", special(93)},
      // linux
      {"linux", "kcuu1", "\x1b[A", special(72)},
      {"linux", "kcud1", "\x1b[B", special(80)},
      {"linux", "kcub1", "\x1b[D", special(75)},
      {"linux", "kcuf1", "\x1b[C", special(77)},
      {"linux", "khome", "\x1b[1~", special(71)},
      {"linux", "kend", "\x1b[4~", special(79)},
      {"linux", "kpp", "\x1b[5~", special(73)},
      {"linux", "knp", "\x1b[6~", special(81)},
      {"linux", "kich1", "\x1b[2~", special(82)},
      {"linux", "kdch1", "\x1b[3~", special(83)},
      {"linux", "kbs", "\x7f", character(8)},
      {"linux", "kcbt", "\x1b\x09", special(15)},
      {"linux", "kf1", "\x1b[[A", special(59)},
      {"linux", "kf2", "\x1b[[B", special(60)},
      {"linux", "kf3", "\x1b[[C", special(61)},
      {"linux", "kf4", "\x1b[[D", special(62)},
      {"linux", "kf5", "\x1b[[E", special(63)},
      {"linux", "kf6", "\x1b[17~", special(64)},
      {"linux", "kf7", "\x1b[18~", special(65)},
      {"linux", "kf8", "\x1b[19~", special(66)},
      {"linux", "kf9", "\x1b[20~", special(67)},
      {"linux", "kf10", "\x1b[21~", special(68)},
      {"linux", "kf11", "\x1b[23~", special(133)},
      {"linux", "kf12", "\x1b[24~", special(134)},
      {"linux", "kf13", "\x1b[25~", special(86)},
      {"linux", "kf14", "\x1b[26~", special(87)},
      {"linux", "kf15", "\x1b[28~", special(88)},
      {"linux", "kf16", "\x1b[29~", special(89)},
      {"linux", "kf17", "\x1b[31~", special(90)},
      {"linux", "kf18", "\x1b[32~", special(91)},
      {"linux", "kf19", "\x1b[33~", special(92)},
      {"linux", "kf20", "\x1b[34~", special(93)},
  };
  return rows;
}

std::optional<TerminalCapabilities> entryOf(const std::string& terminal) {
  return readTerminalCapabilities(terminal.c_str());
}

TEST(KeyDecoderTest, KeyStringsOfStUrxvtAndTheLinuxConsole) {
  for (const std::string terminal : {"st-256color", "rxvt-unicode-256color", "linux"}) {
    const auto entry = entryOf(terminal);
    if (!entry) {
      ADD_FAILURE() << "no terminfo entry " << terminal << " (install ncurses-term)";
      continue;
    }
    KeyDecoderSettings settings;
    settings.terminfoKeys = entry->keys;
    for (const ListedKey& row : listedKeys()) {
      if (row.terminal != terminal) continue;
      const std::string where = terminal + " " + row.capability;
      bool listed = false;
      for (const TerminfoKey& key : entry->keys) {
        listed = listed || (key.name == row.capability && key.bytes == row.bytes);
      }
      EXPECT_TRUE(listed) << where << " is not listed as " << ::testing::PrintToString(row.bytes);
      KeyDecoder decoder(settings);
      decoder.feed(row.bytes);
      expectKeys(keysOf(decoder), {row.key}, where);
      EXPECT_EQ(decoder.held(), 0u) << where;
    }
  }
}

// A terminal whose key strings the built-in table reads otherwise: the
// entry decides. The VT52 sends its cursor keys as ESC A to ESC D (ALT with
// a letter elsewhere); the Linux console its back tab as ESC TAB.
TEST(KeyDecoderTest, KeyStringsOfTheEntryOutsideTheBuiltInTable) {
  KeyDecoderSettings settings;
  settings.terminfoKeys = {{"kcuu1",
                            "\x1b"
                            "A"},
                           {"kcbt", "\x1b\t"},
                           {"kf1", "\x1b[[[1"},
                           {"kUP5", "\x1b[[[2"},
                           {"kcud1", "\n"}};
  KeyDecoder decoder(settings);
  for (const Case& c : std::vector<Case>{
           {"\x1b"
            "A",
            {special(72)}},
           {"\x1b\t", {special(15)}},
           {"\x1b[[[1", {special(59)}},
           {"\x1b[[[2", {special(141)}},  // CTRL+UP, which the poll drops
           {"\x1b"
            "B",
            {special(48)}},          // ALT+B as before
           {"\n", {character(10)}},  // only ESC-led strings are keys
           {"\x1b[A", {special(72)}},
       }) {
    decoder.feed(c.bytes);
    expectKeys(keysOf(decoder), c.keys, c.bytes);
    EXPECT_EQ(decoder.held(), 0u) << ::testing::PrintToString(c.bytes);
  }
  // The start of a listed string waits like a lone ESC, then settles.
  decoder.feed("\x1b[[");
  EXPECT_EQ(decoder.next(0).kind, Kind::NeedMore);
  decoder.feed("[1");
  expectKeys(keysOf(decoder), {special(59)}, "split listed string");
}

// The terminal's answers come before any key: the entry's strings are its
// keys after them, in the same piece of input too; a string that could be
// taken for the start of an answer (VT52's F1 is ESC P, which starts a DCS)
// is the key from the first byte on.
TEST(KeyDecoderTest, KeyStringsOfTheEntryAfterTheTerminalsAnswers) {
  KeyDecoderSettings settings;
  settings.terminfoKeys = {{"kcbt", "\x1b\t"}, {"kf1", "\x1b[[[1"}};
  KeyDecoder decoder(settings);
  decoder.feed("\x1b[?62;22c");
  EXPECT_EQ(decoder.next(0).kind, Kind::DeviceAttributes);
  decoder.feed("\x1b[?5n\x1b\t");  // an answer that means nothing here, then the key
  expectKeys(keysOf(decoder), {special(15)}, "after an answer dropped");
  decoder.feed("\x1b[?1u\x1b[[[1");
  EXPECT_EQ(decoder.next(0).kind, Kind::KittyReply);
  expectKeys(keysOf(decoder), {special(59)}, "after the keyboard protocol's answer");

  KeyDecoderSettings vt52;
  vt52.terminfoKeys = {{"kf1", "\x1bP"}};
  KeyDecoder first(vt52);
  first.feed("\x1bPx");
  expectKeys(keysOf(first), {special(59), character('x')}, "ESC P as the first input");
}

// Typed text in the locale's character set: ISO-8859-1 sends é and ü as one
// byte each; a character without a code page 437 form is dropped.
TEST(KeyDecoderTest, TypedTextInTheLocalesCharacterSet) {
  struct Text {
    std::string charset;
    std::string bytes;
    std::vector<KeyPair> keys;
  };
  const Text texts[] = {
      {"ISO-8859-1",
       "Zo\xe9 M\xfcller",
       {character('Z'), character('o'), character(130), character(' '), character('M'),
        character(129), character('l'), character('l'), character('e'), character('r')}},
      {"ISO-8859-1",
       "\xa4"
       "a",
       {character('a')}},                             // ¤: no code page 437 form
      {"ISO-8859-15", "\xa4\xe9", {character(130)}},  // €, é
      {"UTF-8",
       "\xc3\xa9\xe9"
       "x",
       {character(130), character('x')}},
      // The C locale says nothing of the terminal: UTF-8 where it is UTF-8,
      // else one byte a character.
      {"ANSI_X3.4-1968",
       "\xc3\xa9\xe9"
       "x",
       {character(130), character(130), character('x')}},
      // A surrogate is no UTF-8: under the C locale its bytes are
      // ISO-8859-1 (í, the no-break space and a C1 control).
      {"ANSI_X3.4-1968",
       "\xed\xa0\x80"
       "x",
       {character(161), character(255), character('x')}},
  };
  for (const Text& text : texts) {
    KeyDecoderSettings settings;
    settings.charset = TypedCharset(text.charset);
    KeyDecoder decoder(settings);
    decoder.feed(text.bytes);
    expectKeys(keysOf(decoder), text.keys, text.charset + " " + text.bytes);
    EXPECT_EQ(decoder.held(), 0u);
  }
}

TEST(KeyDecoderTest, CharacterSetOfAnIso88591Locale) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") == nullptr) {
    GTEST_SKIP() << "locale en_US.ISO-8859-1 not generated (scripts/install-deps --test makes it)";
  }
  KeyDecoderSettings settings;
  settings.charset = TypedCharset(::nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, saved.c_str());
  KeyDecoder decoder(settings);
  decoder.feed("\xe9\xfc");
  expectKeys(keysOf(decoder), {character(130), character(129)}, "é ü");
}

}  // namespace
}  // namespace quobex
