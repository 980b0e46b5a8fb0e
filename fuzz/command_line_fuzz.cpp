// Command lines of arbitrary arguments, split at NUL bytes. A refusal must be
// one line without a control character; an accepted answer must hold a
// profile the form can reach, and an answer or a batch that has --within its
// --most. --help and --version win over what follows them, --within included.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/form.h"
#include "app/form_grid.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  const quobex::ParsedCommandLine parsed = quobex::parseCommandLine(arguments);
  for (const char c : parsed.error) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  if (!parsed.error.empty()) return 0;
  require(!parsed.pointToHelp);
  if (parsed.command.action == quobex::CommandAction::Answer) {
    for (int field = 0; field < quobex::kNumberFieldCount; ++field) {
      require(quobex::isReachable(field, quobex::numberFieldValue(parsed.command.profile, field)));
    }
    require(!parsed.command.mostField || parsed.command.within);
  }
  const bool usesWithin = parsed.command.action == quobex::CommandAction::Answer ||
                          parsed.command.action == quobex::CommandAction::Batch;
  if (usesWithin && parsed.command.within) require(parsed.command.mostField.has_value());
  return 0;
}
