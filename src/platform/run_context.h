// What both front ends make first, before anything else runs: standard
// input, output and error made safe to use, the locale's character set, the
// directory the program started in, the signal dispositions, and the one
// stop source they feed. Every wait of the program takes this stop (and a
// deadline); the devices and the machine are made from the context.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/signals.h"
#include "platform/system/stop.h"

namespace quobex {

enum class FrontEnd {
  Form,         // the full-screen form: a terminal held, its signals acted on
  CommandLine,  // options and batches: no terminal
};

// Standard input, output and error closed at the start (`quobex <&-`) are
// opened on /dev/null: otherwise the first files the program opens, the
// stop source's pipe among them, would take their places. A closed standard
// input is so an empty redirected input. For the command line all three are
// opened for reading, so that writing to a closed output still fails as it
// would have (EBADF) instead of vanishing.
class StandardDescriptors {
 public:
  explicit StandardDescriptors(FrontEnd frontEnd);
  bool ready() const { return ready_; }

 private:
  bool ready_ = true;
};

class RunContext {
 public:
  explicit RunContext(FrontEnd frontEnd);
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // False when the process could not be set up (a descriptor, the pipe, a
  // handler).
  bool ready() const;
  FrontEnd frontEnd() const { return frontEnd_; }
  StopSource& stop() { return stop_; }
  const SignalDispositions& signals() const { return signals_; }

  // The directory the program started in, opened for naming files from it
  // (O_PATH): it stays the same directory if it is renamed meanwhile. -1
  // with `directoryError()` when it could not be opened.
  int directory() const { return directory_; }
  int directoryError() const { return directoryError_; }

  // The locale's character set for typed and shown text, as LC_ALL,
  // LC_CTYPE and LANG name it: "UTF-8" where the name says so, else what
  // the C library makes of the locale (set for LC_CTYPE then; numbers keep
  // the C locale's form). Found when first asked.
  const std::string& characterSet();

 private:
  StandardDescriptors descriptors_;  // first: before any descriptor is opened
  FrontEnd frontEnd_;
  StopSource stop_;
  SignalDispositions signals_;
  int directory_ = -1;
  int directoryError_ = 0;
  std::optional<std::string> characterSet_;
};

// The codeset part of a locale name ("de_DE.UTF-8@euro" gives "UTF-8"),
// empty when it names none; a view into the name.
std::string_view codesetOfLocaleName(std::string_view name);
// Whether a codeset name is UTF-8 in any of its spellings (UTF-8, utf8).
bool isUtf8Codeset(std::string_view codeset);

}  // namespace quobex
