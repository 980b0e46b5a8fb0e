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

// ESC P at the front: the answer to the cursor style question, ESC P 1 $ r
// style SP q ESC \ (ESC P 0 $ r ESC \ where the terminal has none to tell),
// or need more; nothing when the bytes start no such answer (ALT+P). The
// terminal sends its answer in one piece: ESC P alone is ALT+P at once.
std::optional<Step> cursorStyleAnswerStep(std::string_view bytes) {
  constexpr std::string_view kStart = "$r";
  constexpr std::string_view kEnd = "\x1b\\";
  if (bytes.size() < 3) return std::nullopt;
  if (bytes[2] != '0' && bytes[2] != '1') return std::nullopt;
  for (std::size_t i = 0; i < kStart.size(); ++i) {
    if (bytes.size() < 4 + i) return needMore();
    if (bytes[3 + i] != kStart[i]) return std::nullopt;
  }
  const std::size_t bodyStart = 3 + kStart.size();
  const std::size_t end = bytes.find(kEnd, bodyStart);
  if (end == std::string_view::npos) {
    if (bytes.size() > kLongestSequence) return dropped(bytes.size());
    return needMore();
  }
  const std::string_view body = bytes.substr(bodyStart, end - bodyStart);
  const std::size_t length = end + kEnd.size();
  if (bytes[2] != '1' || body.size() < 3 || body.substr(body.size() - 2) != " q") {
    return dropped(length);
  }
  int style = 0;
  for (const char c : body.substr(0, body.size() - 2)) {
    if (c < '0' || c > '9' || style > 99) return dropped(length);
    style = style * 10 + (c - '0');
  }
  return Step{length, Decoded{Kind::CursorStyle, {}, style}};
}

// ESC P 0 + r, ESC P 1 + r (XTGETTCAP) or ESC ] 4 ; (OSC 4) at the front: an
// answer string up to its end (ST or BEL; urxvt ends answers with ESC alone),
// or need more; nothing when the bytes start no such answer.
std::optional<Step> answerStringStep(std::string_view bytes) {
  constexpr std::size_t kLongestAnswer = 256;
  const bool dcs = bytes[1] == 'P';
  if ((!dcs && bytes[1] != ']') || bytes.size() < 3) return std::nullopt;
  const std::string_view start = dcs ? (bytes[2] == '0' ? "0+r" : "1+r") : "4;";
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (bytes.size() < 3 + i) return needMore();
    if (bytes[2 + i] != start[i]) return std::nullopt;
  }
  const std::size_t end = bytes.find_first_of(dcs ? "\x1b" : "\x1b\a", 2);
  if (end == std::string_view::npos || (bytes[end] == kEsc && end + 1 == bytes.size())) {
    if (bytes.size() > kLongestAnswer) return dropped(bytes.size());
    return needMore();
  }
  // BEL, ESC alone, or ESC and a backslash (ST).
  const std::size_t length = end + (bytes[end] == kEsc && bytes[end + 1] == '\\' ? 2 : 1);
  Decoded answer{Kind::TerminalString, {}, 0, bytes[1], std::string(bytes.substr(2, end - 2))};
  return Step{length, std::move(answer)};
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
  if (!alt && bytes[1] == 'P') {
    if (const auto answer = cursorStyleAnswerStep(bytes)) return *answer;
  }
  if (!alt) {
    if (const auto answer = answerStringStep(bytes)) return *answer;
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

KeyDecoderSettings keyDecoderSettingsFor(std::vector<TerminfoKey> terminfoKeys) {
  KeyDecoderSettings settings;
  settings.escapeDelayMs = escapeDelayFromEnvironment(std::getenv("ESCDELAY"));
  settings.terminfoKeys = std::move(terminfoKeys);
  settings.charset = localeCharset();
  return settings;
}

// The entry's key strings join the built-in table where it does not already
// read them as a key: a CSI or SS3 sequence keeps the built-in reading, which
// knows the modifiers and the function keys' numbering of each terminal
// family (the Linux console's "F13" is SHIFT+F3); a string the table would
// read as ALT with a character (the Linux console's back tab, ESC TAB) or not
// at all is the key the entry names.
KeyDecoder::KeyDecoder(KeyDecoderSettings settings)
    : escapeDelayMs_(settings.escapeDelayMs), charset_(std::move(settings.charset)) {
  for (const TerminfoKey& listed : settings.terminfoKeys) {
    const auto meaning = meaningOfTerminfoKey(listed.name);
    if (!meaning || listed.bytes.size() < 2 || listed.bytes[0] != kEsc) continue;
    if (builtInReading(listed.bytes)) continue;
    listed_.push_back({listed.bytes, pcKeyFor(*meaning)});
  }
}

Decoded KeyDecoder::next(int quietMs) {
  const Reading reading{charset_, listed_};
  const bool settle = quietMs >= escapeDelayMs_;
  while (!buffer_.empty()) {
    const Step step = decodeStep(buffer_, settle, reading);
    if (step.result.kind == Kind::NeedMore) return step.result;
    buffer_.erase(0, step.length);
    if (step.result.kind != Kind::Nothing) return step.result;
  }
  return Decoded{};
}

}  // namespace quobex
