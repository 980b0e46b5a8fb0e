// Numbers through arbitrary pictures. The first byte chooses an integer or a
// double, the next two or eight bytes are the value, the rest is the picture.
// A faulty picture may end the program (failure 5) and an integer out of
// range may overflow (failure 6); anything else that ends it, and any text
// that breaks the picture's shape, is a finding.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/extended_float.h"
#include "console/picture.h"
#include "console/text_screen.h"

namespace {

using quobex::ProgramEnd;

void require(bool condition) {
  if (!condition) std::abort();
}

template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  return value;
}

// The field's width when written without a "%": "#" before the point, the
// point and "#" after it.
std::size_t fieldWidth(std::string_view picture, std::size_t first) {
  std::size_t at = first;
  while (at < picture.size() && picture[at] == '#') ++at;
  if (at < picture.size() && picture[at] == '.') {
    ++at;
    while (at < picture.size() && picture[at] == '#') ++at;
  }
  return at - first;
}

void checkShape(std::string_view picture, const quobex::PictureOutput& output) {
  const std::size_t first = picture.find('#');
  if (output.faulty) {
    require(output.text ==
            picture.substr(0, first == std::string_view::npos ? picture.size() : first));
    return;
  }
  require(first != std::string_view::npos);
  const std::size_t width = fieldWidth(picture, first);
  require(width <= 24);
  const std::string_view trailing = picture.substr(first + width);
  const std::string_view text = output.text;
  require(text.substr(0, first) == picture.substr(0, first));
  require(text.size() >= first + trailing.size() + 1);
  require(text.substr(text.size() - trailing.size()) == trailing);
  const std::string_view field = text.substr(first, text.size() - first - trailing.size());
  require(field.front() == '%' || field.size() == width);
}

void checkDigits(const quobex::DecimalDigits& d, double value) {
  if (!std::isfinite(value)) return;
  require(!d.digits.empty() && d.digits.size() <= 16);
  require(d.digits == "0" || (d.digits.front() != '0' && d.digits.back() != '0'));
  require(d.negative == (value < 0));
}

template <typename T>
void formatAndWrite(std::string_view picture, T value, bool faulty) {
  try {
    quobex::formatWithPicture(picture, value);
    require(!faulty);
  } catch (const ProgramEnd& end) {
    require(faulty && end.number == quobex::failure::kIllegalFunctionCall);
  }
  quobex::MemoryDisplay display;
  quobex::TextScreen screen(display);
  try {
    quobex::writeNumber(screen, picture, value, quobex::NumberEnding::EndLine);
    require(!faulty);
  } catch (const ProgramEnd& end) {
    require(faulty && end.number == quobex::failure::kIllegalFunctionCall);
  }
}

void roundToInteger(double value) {
  try {
    const std::int16_t result = quobex::roundToInt16(quobex::ExtendedFloat::fromDouble(value));
    require(std::fabs(result - value) <= 0.5);
  } catch (const ProgramEnd& end) {
    require(end.number == quobex::failure::kOverflow);
    require(!(std::fabs(value) < 32767.5));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto mode = take<std::uint8_t>(data, size);
  if ((mode & 1) == 0) {
    const auto value = take<std::int16_t>(data, size);
    const std::string picture(reinterpret_cast<const char*>(data), size);
    const quobex::PictureOutput output = quobex::pictureOutput(picture, value);
    checkShape(picture, output);
    formatAndWrite(picture, value, output.faulty);
    return 0;
  }
  const auto value = take<double>(data, size);
  const std::string picture(reinterpret_cast<const char*>(data), size);
  const quobex::PictureOutput output = quobex::pictureOutput(picture, value);
  checkShape(picture, output);
  checkDigits(quobex::toDecimalDigits(value), value);
  formatAndWrite(picture, value, output.faulty);
  roundToInteger(value);
  return 0;
}
