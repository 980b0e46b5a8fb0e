#include "app/answer_output.h"

#include <charconv>
#include <string_view>

#include "app/form.h"
#include "app/form_grid.h"
#include "calc/result.h"
#include "console/picture.h"

namespace quobex {

namespace {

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
void appendDouble(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, int value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string answerText(const RamRequirement& requirement) {
  std::string text(trimmed(screenLine(kMegabytesLine, requirement.megabytes)));
  text += '\n';
  text += trimmed(screenLine(kKilobytesLine, requirement.kilobytes));
  text += '\n';
  return text;
}

std::string answerJson(const ServerProfile& profile, const RamRequirement& requirement) {
  std::string json = "{\"profile\":{";
  for (int field = 0; field < kNumberFieldCount; ++field) {
    if (field > 0) json += ',';
    json += '"';
    json += parameterName(field);
    json += "\":";
    appendInteger(json, numberFieldValue(profile, field));
  }
  json += "},\"kilobytes\":";
  appendDouble(json, requirement.kilobytes);
  json += ",\"megabytes\":";
  appendDouble(json, requirement.megabytes);
  json += ",\"shown\":{\"kilobytes\":\"";
  json += trimmed(formatWithPicture(kKilobytesLine.picture, requirement.kilobytes));
  json += "\",\"megabytes\":\"";
  json += trimmed(formatWithPicture(kMegabytesLine.picture, requirement.megabytes));
  json += "\"}}\n";
  return json;
}

std::string csvHeader() {
  std::string header;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    header += parameterName(field);
    header += ',';
  }
  header += "kilobytes,megabytes\n";
  return header;
}

void appendCsvRow(std::string& out, const ServerProfile& profile,
                  const RamRequirement& requirement) {
  // Seven values of up to six characters and two doubles of up to 24, with
  // their commas and the line end.
  char row[128];
  char* at = row;
  char* const end = row + sizeof row;
  for (int field = 0; field < kNumberFieldCount; ++field) {
    at = std::to_chars(at, end, numberFieldValue(profile, field)).ptr;
    *at++ = ',';
  }
  at = std::to_chars(at, end, requirement.kilobytes).ptr;
  *at++ = ',';
  at = std::to_chars(at, end, requirement.megabytes).ptr;
  *at++ = '\n';
  out.append(row, at);
}

}  // namespace quobex
