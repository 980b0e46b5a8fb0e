#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/system/cp437.h"
#include "platform/terminal/key_sequences.h"

namespace quobex {

namespace {

constexpr char kEsc = 0x1B;

using Kind = Decoded::Kind;

// How one step of decoding ended: `length` bytes taken from the front of the
// buffer (0 while more bytes are needed) and what they meant.
struct Step {
  std::size_t length = 0;
  Decoded result;  // Nothing: the bytes meant no key
  // The rest of an overlong control string is to be skipped (or still is).
  bool skipping = false;
};

Step needMore() { return Step{0, Decoded{Kind::NeedMore, {}}}; }
Step dropped(std::size_t length) { return Step{length, Decoded{}}; }
Step keyStep(std::size_t length, std::optional<KeyPair> key) {
  if (!key) return dropped(length);
  return Step{length, Decoded{Kind::Key, *key}};
}

unsigned char byteAt(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// What the decoder reads besides the built-in table: the typed text's
// character set and the key strings of the terminal's entry.
struct Reading {
  const TypedCharset& charset;
  const std::vector<KeyDecoder::ListedString>& listed;
};

constexpr Modifiers kAlt{false, true, false};

// A byte outside escape sequences: control codes and ASCII as they are, DEL
// as BACKSPACE, NUL as CTRL+2, typed text in its character set turned into
// code page 437. With ALT, NUL is no PC key.
Step plainStep(std::string_view bytes, Modifiers modifiers, std::size_t offset,
               const TypedCharset& charset) {
  const unsigned char byte = byteAt(bytes, 0);
  if (byte == 0) return modifiers.alt ? dropped(offset + 1) : keyStep(offset + 1, KeyPair{0, 3});
  if (byte < 0x80) {
    if (!modifiers.alt) {
      if (byte == 127 || byte == 8 || byte == 13 || byte == 9 || byte == 27) {
        return keyStep(offset + 1, pcKeyForCharacter(byte == 8 ? 127 : byte, modifiers));
      }
      return keyStep(offset + 1, KeyPair{byte, 0});
    }
    if (byte >= 1 && byte <= 26 && byte != 8 && byte != 9 && byte != 13) return dropped(offset + 1);
    return keyStep(offset + 1, pcKeyForCharacter(byte, modifiers));
  }
  const auto character = charset.decode(bytes);
  if (!character) return dropped(offset + 1);
  if (character->length == 0) return needMore();
  return keyStep(offset + character->length, pcKeyForCharacter(character->codePoint, modifiers));
}

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

ControlSequence parseControl(std::string_view parameters, std::string_view intermediates,
                             char final) {
  ControlSequence sequence;
  if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') {
    sequence.prefix = parameters[0];
    parameters.remove_prefix(1);
  }
  sequence.parameters.emplace_back();
  int number = 0;
  bool haveNumber = false;
  const auto endItem = [&](bool always) {
    if (haveNumber || always) sequence.parameters.back().push_back(number);
    number = 0;
    haveNumber = false;
  };
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      number = std::min(100000, number * 10 + (c - '0'));
      haveNumber = true;
    } else if (c == ';') {
      endItem(false);
      sequence.parameters.emplace_back();
    } else if (c == ':') {
      endItem(true);
    }
  }
  endItem(false);
  sequence.intermediates = std::string(intermediates);
  sequence.final = final;
  return sequence;
}

Step controlMeaning(const ControlSequence& sequence, std::size_t length, bool alt) {
  if (sequence.prefix == '?' && sequence.final == 'u') {
    return Step{length, Decoded{Kind::KittyReply, {}}};
  }
  if (sequence.prefix == '?' && sequence.final == 'c') {
    return Step{length, Decoded{Kind::DeviceAttributes, {}}};
  }
  auto key = keyOfCsi(sequence);
  // ESC before a sequence is ALT on the key the sequence names.
  if (key && alt && key->character == 0 && key->scan != 0) {
    key = keyOfCsi(sequence, Modifiers{false, true, false});
  }
  return keyStep(length, key);
}

// ESC [ ... at `start`: a whole CSI sequence, or need more.
Step csiStep(std::string_view bytes, std::size_t start, bool alt) {
  std::size_t i = start + 2;
  if (i < bytes.size() && bytes[i] == '[') {  // the Linux console's F1 to F5
    if (i + 1 >= bytes.size()) return needMore();
    const std::string_view canonical = linuxFunctionAlias(bytes[i + 1]);
    if (canonical.empty()) return dropped(i + 2);
    const Step step = csiStep(canonical, 0, false);
    return Step{i + 2, step.result};
  }
  // An X10 mouse report, ESC [ M and three bytes of any value.
  constexpr std::size_t kMouseReportBytes = 3;
  if (i < bytes.size() && bytes[i] == 'M') {
    if (i + kMouseReportBytes >= bytes.size()) return needMore();
    return dropped(i + 1 + kMouseReportBytes);
  }
  const std::size_t parametersStart = i;
  while (i < bytes.size() && isParameterByte(byteAt(bytes, i))) ++i;
  const std::size_t intermediatesStart = i;
  // rxvt ends its SHIFT sequences with '$', an intermediate byte elsewhere.
  const bool rxvtShift = i < bytes.size() && bytes[i] == '$' && i > parametersStart &&
                         std::isdigit(byteAt(bytes, parametersStart));
  if (rxvtShift)
    return controlMeaning(parseControl(bytes.substr(parametersStart, i - parametersStart), {}, '$'),
                          i + 1, alt);
  while (i < bytes.size() && isIntermediateByte(byteAt(bytes, i))) ++i;
  if (i >= bytes.size()) {
    if (i - start > kLongestSequence) return dropped(i);
    return needMore();
  }
  if (!isFinalByte(byteAt(bytes, i))) return dropped(i);  // broken: drop up to the odd byte
  const auto sequence =
      parseControl(bytes.substr(parametersStart, intermediatesStart - parametersStart),
                   bytes.substr(intermediatesStart, i - intermediatesStart), bytes[i]);
  return controlMeaning(sequence, i + 1, alt);
}

// ESC O [parameters] final at `start`. The modifier is the only parameter
// (ESC O 5 P) or the second one (ESC O 1 ; 5 P).
Step ss3Step(std::string_view bytes, std::size_t start, bool alt) {
  const std::size_t parametersStart = start + 2;
  std::size_t i = parametersStart;
  while (i < bytes.size() && isParameterByte(byteAt(bytes, i))) ++i;
  if (i >= bytes.size()) {
    if (i - start > kLongestSequence) return dropped(i);
    return needMore();
  }
  if (!isFinalByte(byteAt(bytes, i))) return dropped(i);
  const ControlSequence parameters =
      parseControl(bytes.substr(parametersStart, i - parametersStart), {}, bytes[i]);
  int modifier = parameters.parameter(parameters.parameters.size() > 1 ? 1 : 0, 1);
  if (parameters.prefix != 0 || modifier < 1) return dropped(i + 1);
  if (alt) modifier = 1 + ((modifier - 1) | 2);
  return keyStep(i + 1, keyOfSs3(modifier, bytes[i]));
}

// A key string of the terminal's entry at the front of the bytes, or need
// more while the bytes are the start of one.
std::optional<Step> listedStep(std::string_view bytes,
                               const std::vector<KeyDecoder::ListedString>& listed) {
  bool prefix = false;
  for (const KeyDecoder::ListedString& string : listed) {
    if (bytes.starts_with(string.bytes)) return keyStep(string.bytes.size(), string.key);
    if (std::string_view(string.bytes).starts_with(bytes)) prefix = true;
  }
  if (prefix) return needMore();
  return std::nullopt;
}

constexpr char kBell = 0x07;

// The kind of control string ESC and `introducer` start, if any.
std::optional<ControlStringKind> controlStringKind(char introducer) {
  switch (introducer) {
    case ']':
      return ControlStringKind::Osc;
    case 'P':
      return ControlStringKind::Dcs;
    case '_':
      return ControlStringKind::Apc;
    case '^':
      return ControlStringKind::Pm;
    case 'X':
      return ControlStringKind::Sos;
    default:
      return std::nullopt;
  }
}

// Whether the bytes are the start of a terminal's answer: a control string
// or a CSI ? sequence (device attributes, the keyboard protocol).
bool startsAnswer(std::string_view bytes) {
  return bytes.size() > 2 && bytes[0] == kEsc &&
         (controlStringKind(bytes[1]) || (bytes[1] == '[' && bytes[2] == '?'));
}

// Whether a key string could be read in place of an answer, or an answer
// held as the start of it.
bool mayMeetAnAnswer(std::string_view key) {
  if (startsAnswer(key)) return true;
  if (key.empty() || key[0] != kEsc || key.size() > 2) return false;
  return key.size() == 1 || key[1] == '[' || controlStringKind(key[1]).has_value();
}

// The style in the answer to the cursor style question (DECRQSS for
// DECSCUSR): the payload 1 $ r style SP q. Nothing for any other payload,
// 0 $ r among them (the terminal has none to tell).
std::optional<int> cursorStyleOf(std::string_view payload) {
  constexpr std::string_view kStart = "1$r";
  constexpr std::string_view kEnd = " q";
  if (!payload.starts_with(kStart) || !payload.ends_with(kEnd)) return std::nullopt;
  const std::string_view digits =
      payload.substr(kStart.size(), payload.size() - kStart.size() - kEnd.size());
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int style = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    style = style * 10 + (c - '0');
  }
  return style;
}

Step controlStringMeaning(ControlStringKind kind, std::string_view payload, std::size_t length) {
  if (kind == ControlStringKind::Dcs) {
    if (const auto style = cursorStyleOf(payload)) {
      return Step{length, Decoded{Kind::CursorStyle, {}, *style}};
    }
  }
  Decoded decoded{Kind::ControlString, {}, 0, ControlString{kind, std::string(payload)}};
  return Step{length, std::move(decoded)};
}

// A control string at the front (ESC, the introducer, then bytes that
// arrived with it), taken whole up to ST or BEL, whatever it holds. An ESC
// other than that of ST inside it ends it unfinished: it is dropped and the
// ESC starts afresh. One longer than the bound is dropped, and what is left
// of it skipped.
Step controlStringStep(std::string_view bytes, ControlStringKind kind) {
  constexpr std::size_t kBodyStart = 2;
  for (std::size_t i = kBodyStart; i < bytes.size(); ++i) {
    if (bytes[i] == kBell) {
      return controlStringMeaning(kind, bytes.substr(kBodyStart, i - kBodyStart), i + 1);
    }
    if (bytes[i] != kEsc) continue;
    if (i + 1 >= bytes.size()) break;
    if (bytes[i + 1] != '\\') return dropped(i);
    return controlStringMeaning(kind, bytes.substr(kBodyStart, i - kBodyStart), i + 2);
  }
  if (bytes.size() - kBodyStart > kLongestControlString) {
    Step skip = dropped(bytes.size());
    skip.skipping = true;
    return skip;
  }
  return needMore();
}

// Bytes in the rest of an overlong control string, up to and with its ST or
// BEL; an ESC that starts anything else ends the skip and stays.
Step skippedStringStep(std::string_view bytes) {
  const std::size_t end = bytes.find_first_of(std::string_view("\x07\x1b", 2));
  Step step = dropped(end == std::string_view::npos ? bytes.size() : end);
  step.skipping = true;
  if (end == std::string_view::npos) return step;
  if (bytes[end] == kBell) return dropped(end + 1);
  if (end + 1 >= bytes.size()) return end == 0 ? Step{0, Decoded{Kind::NeedMore, {}}, true} : step;
  return dropped(bytes[end + 1] == '\\' ? end + 2 : end);
}

// Bytes starting with ESC.
Step escapeStep(std::string_view bytes, const Reading& reading) {
  if (const auto step = listedStep(bytes, reading.listed)) return *step;
  if (bytes.size() < 2) return needMore();
  std::size_t start = 0;
  bool alt = false;
  if (bytes[1] == kEsc) {  // ESC ESC [ ... is ALT with a sequence
    if (bytes.size() < 3) return needMore();
    if (bytes[2] != '[' && bytes[2] != 'O') return keyStep(1, KeyPair{27, 1});
    // No key starts CSI ?: ESCAPE typed just before a terminal's answer.
    if (bytes.size() < 4) return needMore();
    if (bytes[2] == '[' && bytes[3] == '?') return keyStep(1, KeyPair{27, 1});
    start = 1;
    alt = true;
  }
  // A control string comes in one piece with its introducer: ESC and the
  // introducer alone are ALT with that key.
  if (const auto kind = controlStringKind(bytes[1]); kind && !alt && bytes.size() > 2) {
    return controlStringStep(bytes, *kind);
  }
  if (bytes.size() < start + 3) {
    if (bytes[start + 1] == '[' || bytes[start + 1] == 'O') return needMore();
  } else if (bytes[start + 1] == '[') {
    return csiStep(bytes, start, alt);
  } else if (bytes[start + 1] == 'O') {
    return ss3Step(bytes, start, alt);
  }
  return plainStep(bytes.substr(1), kAlt, 1, reading.charset);
}

// What the held bytes mean once the input has been quiet for the timeout:
// ESC alone is ESCAPE, ESC with '[' or 'O' is ALT with that key, an unfinished
// sequence is dropped.
Step settledStep(std::string_view bytes) {
  if (bytes.size() == 1 || bytes[1] == kEsc) return keyStep(1, KeyPair{27, 1});
  if (bytes.size() == 2) {
    return keyStep(2, pcKeyForCharacter(static_cast<unsigned char>(bytes[1]), kAlt));
  }
  return dropped(bytes.size());
}

// What held bytes that are not ESC-led mean once the input has been quiet
// for the delay: the character their first byte stands for, or nothing (a
// broken UTF-8 lead is dropped).
Step settledText(std::string_view bytes, const TypedCharset& charset) {
  const auto character = charset.settle(bytes);
  if (!character) return dropped(1);
  return keyStep(character->length, pcKeyForCharacter(character->codePoint, Modifiers{}));
}

Step decodeStep(std::string_view bytes, bool settle, const Reading& reading) {
  if (bytes[0] != kEsc) {
    const Step step = plainStep(bytes, Modifiers{}, 0, reading.charset);
    if (step.result.kind == Kind::NeedMore && settle) return settledText(bytes, reading.charset);
    return step;
  }
  const Step step = escapeStep(bytes, reading);
  if (step.result.kind == Kind::NeedMore && settle) return settledStep(bytes);
  return step;
}

// How the built-in table alone reads a whole key string: the one key it
// gives when the string is one CSI or SS3 sequence, else nothing.
std::optional<KeyPair> builtInReading(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != kEsc || (bytes[1] != '[' && bytes[1] != 'O')) {
    return std::nullopt;
  }
  const TypedCharset utf8;
  const std::vector<KeyDecoder::ListedString> none;
  const Step step = escapeStep(bytes, Reading{utf8, none});
  if (step.length != bytes.size() || step.result.kind != Kind::Key) return std::nullopt;
  return step.result.key;
}

}  // namespace

int escapeDelayFromEnvironment(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultEscapeDelayMs;
  constexpr int kLongest = 60000;
  int delay = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kDefaultEscapeDelayMs;
    delay = std::min(kLongest, delay * 10 + (*c - '0'));
  }
  return delay;
}

KeyDecoderSettings keyDecoderSettingsFor(std::vector<TerminfoKey> terminfoKeys,
                                         TypedCharset charset) {
  KeyDecoderSettings settings;
  settings.escapeDelayMs = escapeDelayFromEnvironment(std::getenv("ESCDELAY"));
  settings.terminfoKeys = std::move(terminfoKeys);
  settings.charset = std::move(charset);
  return settings;
}

// The entry's key strings join the built-in table where it does not already
// read them as a key: a CSI or SS3 sequence keeps the built-in reading, which
// knows the modifiers and the function keys' numbering of each terminal
// family (the Linux console's "F13" is SHIFT+F3); a string the table would
// read as ALT with a character (the Linux console's back tab, ESC TAB) or not
// at all is the key the entry names.
//
// The start reads only the terminal's answers: the strings are weighed when
// the first bytes that may be a key come, unless one of them could be read
// in place of an answer.
KeyDecoder::KeyDecoder(KeyDecoderSettings settings)
    : escapeDelayMs_(settings.escapeDelayMs),
      unweighed_(std::move(settings.terminfoKeys)),
      charset_(std::move(settings.charset)) {
  for (const TerminfoKey& listed : unweighed_) {
    if (mayMeetAnAnswer(listed.bytes)) {
      weighTerminfoKeys();
      return;
    }
  }
}

void KeyDecoder::weighTerminfoKeys() {
  for (const TerminfoKey& listed : unweighed_) {
    const auto meaning = meaningOfTerminfoKey(listed.name);
    if (!meaning || listed.bytes.size() < 2 || listed.bytes[0] != kEsc) continue;
    if (builtInReading(listed.bytes)) continue;
    listed_.push_back({listed.bytes, pcKeyFor(*meaning)});
  }
  unweighed_ = {};
}

Decoded KeyDecoder::next(int quietMs) {
  const Reading reading{charset_, listed_};
  const bool settle = quietMs >= escapeDelayMs_;
  if (skippingString_ && settle) skippingString_ = false;
  while (!buffer_.empty()) {
    if (!unweighed_.empty() && !startsAnswer(buffer_)) weighTerminfoKeys();
    Step step = skippingString_ ? skippedStringStep(buffer_) : decodeStep(buffer_, settle, reading);
    skippingString_ = step.skipping;
    if (step.result.kind == Kind::NeedMore) return step.result;
    buffer_.erase(0, step.length);
    if (step.result.kind != Kind::Nothing) return std::move(step.result);
  }
  if (skippingString_) return Decoded{Kind::NeedMore, {}};
  return Decoded{};
}

}  // namespace quobex
