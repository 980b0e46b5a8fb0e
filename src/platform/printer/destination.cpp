/*
 * Picks a queue name by trying its sources in turn. userDefaultDestination reads the environment
 * and the lpoptions files and needs no spooler, so defaultDestination sends a request on the
 * session only when that finds nothing. A later source counts only while the name is still empty,
 * which makes the order of the steps the order of precedence.
 */
#include "platform/printer/destination.h"

#include <cstdlib>
#include <string_view>

#include "platform/printer/ipp_requests.h"
#include "platform/system/small_file.h"

namespace quobex {

namespace {

// Far more than the options of any number of printers.
constexpr std::size_t kLargestOptionsFile = 1 << 20;

// The "Default" line of an lpoptions file, when it has one (the last).
std::string lpoptionsDefault(const std::string& path) {
  const std::string content = smallFileBytes(path, kLargestOptionsFile);
  std::string found;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + start, end - start);
    constexpr std::string_view kKeyword = "default ";
    // Strictly longer, so a line that ends right after the keyword is passed over and an earlier
    // name stays.
    if (line.size() > kKeyword.size()) {
      std::string head(line.substr(0, kKeyword.size()));
      for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (head == kKeyword) {
        const std::string_view rest = line.substr(kKeyword.size());
        // "Default office/duplex sides=one-sided" gives "office/duplex"; userDefaultDestination
        // cuts the instance off later.
        found = std::string(rest.substr(0, rest.find_first_of(" \t\r")));
      }
    }
    start = end + 1;
  }
  return found;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::string userDefaultDestination() {
  std::string name = environment("LPDEST");
  if (name.empty()) name = environment("PRINTER");
  // With LPDEST empty, the "lp" can only have come from PRINTER; an "lp" given in LPDEST stands.
  if (name == "lp" && environment("LPDEST").empty()) name.clear();
  if (name.empty() && !environment("HOME").empty()) {
    name = lpoptionsDefault(environment("HOME") + "/.cups/lpoptions");
  }
  if (name.empty()) {
    const std::string root = environment("CUPS_SERVERROOT");
    name = lpoptionsDefault((root.empty() ? std::string("/etc/cups") : root) + "/lpoptions");
  }
  return name.substr(0, name.find('/'));
}

std::optional<std::string> defaultDestination(SpoolerSession& session, DeviceStatus& status) {
  if (std::string name = userDefaultDestination(); !name.empty()) return name;
  IppMessage request = session.newRequest(IPP_OP_CUPS_GET_DEFAULT);
  askFor(session, request.get(), {"printer-name"});
  const IppMessage response = session.send(std::move(request));
  if (!response) {
    status = session.failure() == RequestFailure::Refused ? DeviceCondition::WriteFault
                                                          : DeviceCondition::NoPrinter;
    return std::nullopt;
  }
  const std::string_view name = stringOf(session, response.get(), "printer-name", IPP_TAG_NAME);
  if (!answeredOk(session, response.get()) || name.empty()) {
    status = DeviceCondition::NoPrinter;
    return std::nullopt;
  }
  // The view points into the response, which is freed on return, so the name is copied out first.
  return std::string(name);
}

}  // namespace quobex
