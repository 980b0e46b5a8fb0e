/*
 * Builds the process-wide state in a fixed order: standard descriptors, stop source, the signal
 * handlers that post to it, then a handle on the start directory. The destructor closes that
 * handle, and the members then go in reverse, so the handlers are removed before the stop source
 * they post to. A directory that cannot be opened leaves ready() untouched and only records its
 * errno. characterSet() judges the locale by its name first and loads it only when the name does
 * not settle the matter.
 */
#include "platform/run_context.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include "platform/system/system_calls.h"
#include "platform/terminal/undo.h"

namespace quobex {

namespace {

SignalPlan signalPlanFor(FrontEnd frontEnd) {
  if (frontEnd == FrontEnd::CommandLine) return {};
  return {true, restoreTerminalAfterCrash};
}

// The locale LC_CTYPE takes from the environment, as setlocale reads it.
std::string_view localeNameFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

StandardDescriptors::StandardDescriptors(FrontEnd frontEnd) {
  // open gives the lowest free descriptor, so going upward fills each gap with its own number:
  // with 0 and 2 closed, the first open returns 0 and the second 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    struct stat info {};
    if (sys::fstat(fd, &info) == 0 || errno != EBADF) continue;
    const bool reading = fd == STDIN_FILENO || frontEnd == FrontEnd::CommandLine;
    const int opened = sys::open("/dev/null", reading ? O_RDONLY : O_WRONLY);
    if (opened != fd) ready_ = false;
  }
}

RunContext::RunContext(FrontEnd frontEnd)
    : descriptors_(frontEnd),
      frontEnd_(frontEnd),
      stop_(),
      signals_(stop_, signalPlanFor(frontEnd)) {
  directory_ = sys::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) directoryError_ = errno;
}

RunContext::~RunContext() {
  if (directory_ >= 0) sys::close(directory_);
}

bool RunContext::ready() const { return descriptors_.ready() && stop_.ready() && signals_.ready(); }

const std::string& RunContext::characterSet() {
  if (characterSet_) return *characterSet_;
  // A name that says UTF-8 needs no locale loaded to tell.
  if (isUtf8Codeset(codesetOfLocaleName(localeNameFromEnvironment()))) {
    characterSet_ = "UTF-8";
    return *characterSet_;
  }
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  characterSet_ = codeset != nullptr ? codeset : "";
  return *characterSet_;
}

std::string_view codesetOfLocaleName(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const auto at = name.find('@', dot);
  return name.substr(dot + 1, at == std::string_view::npos ? std::string_view::npos : at - dot - 1);
}

bool isUtf8Codeset(std::string_view codeset) {
  constexpr std::string_view kLetters = "utf8";
  std::size_t matched = 0;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // The size test comes first to keep the index in range: in "utf80" the 0 arrives with all four
    // letters matched and is refused.
    if (matched == kLetters.size() || lower != kLetters[matched]) return false;
    ++matched;
  }
  return matched == kLetters.size();
}

}  // namespace quobex
