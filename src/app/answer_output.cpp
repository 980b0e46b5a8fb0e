/*
 * Computes the RAM answer for a server profile and writes it as plain text, as JSON or as CSV. The
 * calculation happens in answerFor; the writers only read the Answer, and its optional terms and
 * most parts bring in extra lines, members or columns. The append functions add to the caller's
 * string without a line end, so that rows can be put together from pieces, while answerText,
 * answerJson and answerCsv return complete output. The term tables and the computed terms share
 * one index, so their orders have to change together.
 */
#include "app/answer_output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "app/form.h"
#include "app/form_grid.h"
#include "calc/result.h"
#include "console/picture.h"

namespace quobex {

namespace {

// A term of the sum: its name in JSON ("kb_" and the name in CSV), the
// parameter it counts and what each one adds, in kilobytes, as the formula's
// constants stand for it; the operating system is added as it is.
struct TermWording {
  std::string_view name;
  int field;
  std::string_view each;
};

// Entry i names the amount at terms->kilobytes[i], so moving an entry here alone would label the
// wrong amount. Field 0 stands three times because it enters the sum with three separate factors.
// An empty factor makes termLine leave out the " x ".
constexpr std::array<TermWording, kRamTermCount> kTerms{{
    {"entries", 6, "0.04"},
    {"cache", 5, "0.008"},
    {"drive", 3, "1"},
    {"users_1.4", 0, "1.4"},
    {"workstations", 1, "0.02"},
    {"users_0.8", 0, "0.8"},
    {"users_2.26", 0, "2.26"},
    {"cards", 2, "11.3"},
    {"nos", 4, ""},
}};

// The term columns start at index 3 and follow the order of kTerms: csvColumnNames reads them as 3
// + term, so "kb_entries" is term 0.
constexpr std::array<std::string_view, kAnswerColumnCount> kAnswerColumns{
    "kilobytes",    "megabytes",       "error",        "kb_entries",    "kb_cache", "kb_drive",
    "kb_users_1.4", "kb_workstations", "kb_users_0.8", "kb_users_2.26", "kb_cards", "kb_nos"};

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last + 1 - first);
}

std::string screenLine(const ResultLine& line, double value) {
  return std::string(line.before) + formatWithPicture(line.picture, value) +
         std::string(line.after);
}

// The shortest text that reads back as the same double.
char* writeDouble(char* at, double value) { return std::to_chars(at, at + 32, value).ptr; }

void appendDouble(std::string& out, double value) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the 32 that writeDouble assumes are enough.
  char buffer[32];
  out.append(buffer, writeDouble(buffer, value));
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  // Pair i stands at 2 * i: 42 puts '4' at 84 and '2' at 85.
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// A value of the form's grid (at most five digits) without branching on its
// length: all five digits made at once, the leading zeros shifted out, eight
// bytes stored and the end moved past the digits. `at` has eight bytes of
// room.
char* writeFieldValue(char* at, std::uint16_t value) {
  // Each comparison that holds adds one digit: 743 gives 1 + 1 + 1 = 3, and 0 still gets one
  // digit.
  const unsigned length = 1u + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000);
  const unsigned high = value / 10000;
  const unsigned rest = value % 10000;
  std::uint16_t middle = 0;
  std::uint16_t low = 0;
  std::memcpy(&middle, &kDigitPairs[2 * (rest / 100)], sizeof middle);
  std::memcpy(&low, &kDigitPairs[2 * (rest % 100)], sizeof low);
  if constexpr (std::endian::native == std::endian::little) {
    // The five digits in memory order, the first in the lowest byte.
    std::uint64_t word = ('0' + high) | (std::uint64_t{middle} << 8) | (std::uint64_t{low} << 24);
    // For 743 the word holds "00743"; the shift by 8 * (5 - 3) = 16 bits drops the two leading
    // zeros and leaves '7' in the lowest byte.
    word >>= 8 * (5 - length);
    // Stores all eight bytes whatever the length. Those past the digits are zeros, which the
    // caller overwrites or leaves out, since the returned end stops after the last digit.
    std::memcpy(at, &word, sizeof word);
  } else {
    const char digits[5] = {static_cast<char>('0' + high), kDigitPairs[2 * (rest / 100)],
                            kDigitPairs[2 * (rest / 100) + 1], kDigitPairs[2 * (rest % 100)],
                            kDigitPairs[2 * (rest % 100) + 1]};
    std::memcpy(at, digits + (5 - length), length);
  }
  return at + length;
}

void appendInteger(std::string& out, int value) {
  char buffer[16];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// "  743.5880021119118   " with the point at a fixed column: four places
// before it, the fraction padded to `fractionWidth`.
std::string alignedKilobytes(double value, std::size_t fractionWidth) {
  char buffer[32];
  const std::string_view text(buffer,
                              static_cast<std::size_t>(writeDouble(buffer, value) - buffer));
  // A value written without a point counts as having it right after its last digit, so whole
  // numbers line up too.
  const std::size_t point = std::min(text.find('.'), text.size());
  std::string line(point < 6 ? 6 - point : 0, ' ');
  line += text;
  // For 743.5880021119118 the point is at 3, so three spaces go in front; the point and fraction
  // take 14 of 17 places, so three follow. Both conditions keep the unsigned subtractions from
  // wrapping when the text is already wide enough.
  line.append(
      fractionWidth + 1 > text.size() - point ? fractionWidth + 1 - (text.size() - point) : 0, ' ');
  return line;
}

std::string termLine(const TermWording& term, const ServerProfile& profile, double kilobytes) {
  // The count must have at most five characters, or the unsigned padding length below would wrap.
  const std::string count = std::to_string(numberFieldValue(profile, term.field));
  std::string line = alignedKilobytes(kilobytes, 16) + std::string(5 - count.size(), ' ') + count +
                     " " + std::string(parameterName(term.field));
  if (!term.each.empty()) line += " x " + std::string(term.each);
  return line + "\n";
}

// Gives the byte length of the well-formed multi-byte sequence at the start of the text, or 0 if
// there is none. The text must not be empty. An ASCII byte also gives 0, so appendJsonString deals
// with those first.
std::size_t utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Refuses overlong forms and values past Unicode's end: E0 80 80 decodes to 0, below the 0x800
  // that three bytes must reach, and F4 90 80 80 gives 0x110000.
  if (codePoint < smallest || codePoint > 0x10FFFF) return 0;
  // Surrogates are not characters of their own in UTF-8; ED A0 80 would be 0xD800.
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

void appendJsonEscape(std::string& out, unsigned code) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0xF];
}

}  // namespace

Answer answerFor(const ServerProfile& profile, bool explain) {
  // The most part starts out empty; answerFor never fills it, so a caller that searched for a
  // largest value has to set it.
  Answer answer{profile, computeRamRequirement(profile), std::nullopt, std::nullopt};
  if (explain) answer.terms = computeRamTerms(profile);
  return answer;
}

std::string answerText(const Answer& answer) {
  std::string text;
  if (answer.most) {
    text += std::string(parameterName(answer.most->field)) + " = " +
            std::to_string(numberFieldValue(answer.profile, answer.most->field)) +
            " (the largest within " + std::string(answer.most->within) + ")\n";
  }
  text += trimmed(screenLine(kMegabytesLine, answer.requirement.megabytes));
  text += '\n';
  text += trimmed(screenLine(kKilobytesLine, answer.requirement.kilobytes));
  text += '\n';
  if (answer.terms) {
    text += "In kilobytes, the sum of:\n";
    for (int term = 0; term < kRamTermCount; ++term) {
      text += termLine(kTerms[term], answer.profile, answer.terms->kilobytes[term]);
    }
    text += alignedKilobytes(answer.requirement.kilobytes, 16) + "  the answer\n";
  }
  return text;
}

// Writes the members without the enclosing braces, so a caller can put members of its own beside
// them. The numbers keep the full double, while "shown" holds the same amounts as strings rounded
// by the screen's pictures.
void appendJsonMembers(std::string& out, const Answer& answer) {
  out += "\"profile\":{";
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (field > 0) out += ',';
    out += '"';
    out += parameterName(field);
    out += "\":";
    appendInteger(out, numberFieldValue(answer.profile, field));
  }
  out += "},\"kilobytes\":";
  appendDouble(out, answer.requirement.kilobytes);
  out += ",\"megabytes\":";
  appendDouble(out, answer.requirement.megabytes);
  out += ",\"shown\":{\"kilobytes\":\"";
  out += trimmed(formatWithPicture(kKilobytesLine.picture, answer.requirement.kilobytes));
  out += "\",\"megabytes\":\"";
  out += trimmed(formatWithPicture(kMegabytesLine.picture, answer.requirement.megabytes));
  out += "\"}";
  if (answer.terms) {
    out += ",\"terms\":{";
    for (int term = 0; term < kRamTermCount; ++term) {
      if (term > 0) out += ',';
      out += '"';
      out += kTerms[term].name;
      out += "\":";
      appendDouble(out, answer.terms->kilobytes[term]);
    }
    out += '}';
  }
  if (answer.most) {
    out += ",\"most\":{\"parameter\":\"";
    out += parameterName(answer.most->field);
    out += "\",\"within\":";
    // The budget is text rather than a name from a fixed table, so it goes through the escaping.
    appendJsonString(out, answer.most->within);
    out += '}';
  }
}

std::string answerJson(const Answer& answer) {
  std::string json = "{";
  appendJsonMembers(json, answer);
  json += "}\n";
  return json;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      appendJsonEscape(out, byte);
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if ((length = utf8Length(text)) != 0) {
      out.append(text.substr(0, length));
    } else {
      length = 1;
      appendJsonEscape(out, 0xFFFD);
    }
    text.remove_prefix(length);
  }
  out += '"';
}

// The names must stay in the order in which appendCsvCells writes the cells. The error column is
// left to the caller.
std::string csvColumnNames(const CsvColumns& columns) {
  std::string names;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    names += parameterName(field);
    names += ',';
  }
  if (columns.within) names += "within,";
  names += "kilobytes,megabytes";
  if (columns.terms) {
    for (int term = 0; term < kRamTermCount; ++term) {
      names += ',';
      names += kAnswerColumns[3 + term];
    }
  }
  return names;
}

void appendCsvCells(std::string& out, const Answer& answer, const CsvColumns& columns) {
  // Seven values of up to five digits and two doubles of up to 24
  // characters, with their commas, and room for the last eight-byte store.
  char cells[104];
  char* at = cells;
  const ServerProfile& p = answer.profile;
  // These members have to stand in the order of the form's field numbers, because the header takes
  // its names by field number.
  for (const std::int16_t value : {p.users, p.workstations, p.interfaceCards, p.driveMegabytes,
                                   p.operatingSystemKilobytes, p.cacheBlock, p.directoryEntries}) {
    at = writeFieldValue(at, static_cast<std::uint16_t>(value));
    *at++ = ',';
  }
  if (columns.within) {
    // The budget text can have any length, so it goes straight to the output: the cells so far are
    // flushed first, and the buffer then starts again.
    out.append(cells, at);
    // Without a most part the cell stays empty but keeps its comma.
    if (answer.most) appendCsvText(out, answer.most->within);
    out += ',';
    at = cells;
  }
  at = writeDouble(at, answer.requirement.kilobytes);
  *at++ = ',';
  at = writeDouble(at, answer.requirement.megabytes);
  out.append(cells, at);
  if (columns.terms && answer.terms) {
    for (const double term : answer.terms->kilobytes) {
      at = cells;
      *at++ = ',';
      at = writeDouble(at, term);
      out.append(cells, at);
    }
  } else if (columns.terms) {
    // The header promised term columns but this answer has no terms: one comma for each keeps the
    // row as wide as the header.
    out.append(static_cast<std::size_t>(kRamTermCount), ',');
  }
}

void appendCsvText(std::string& out, std::string_view text) {
  // Blanks at either end also call for quotes, since some readers trim unquoted cells.
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                        text.back() == ' ' || text.back() == '\t'));
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    // A quote inside the cell is doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The index is not checked; it must be from 0 to kAnswerColumnCount - 1.
std::string_view answerColumnName(int index) { return kAnswerColumns[index]; }

std::string answerCsv(const Answer& answer) {
  // The columns follow from the answer itself, so header and row agree.
  const CsvColumns columns{answer.most.has_value(), answer.terms.has_value()};
  std::string csv = csvColumnNames(columns) + ",error\n";
  appendCsvCells(csv, answer, columns);
  // The comma opens the error cell, which stays empty for an answer.
  csv += ",\n";
  return csv;
}

}  // namespace quobex
