// How the program ends: every end (normal stop, numbered failure, break,
// signal) is thrown as a ProgramEnd and handled once, at the top, where the
// end sequence runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quobex {

// The place in the program's own code from which a service was called. A
// service takes `CallSite site = {}` as its last parameter, so the location
// is the caller's. The four-digit code area numbers the source file (a small
// fixed hash of its base name, so it does not depend on where the source tree
// lies), the offset is the line: stable from build to build for the same
// source. Both are worked out by the compiler, so a call costs nothing.
struct CallSite {
  std::uint16_t area = 0;
  std::uint16_t offset = 0;

  consteval CallSite(unsigned line = __builtin_LINE(), const char* file = __builtin_FILE())
      : area(areaOfFile(file)), offset(static_cast<std::uint16_t>(line)) {}
  static constexpr CallSite at(std::uint16_t area, std::uint16_t offset) {
    return CallSite(Parts{area, offset});
  }

  // "AAAA:OOOO", upper-case hexadecimal with leading zeros.
  std::string text() const;

 private:
  static constexpr std::uint16_t areaOfFile(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (const char c : path) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
    return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
  }

  struct Parts {
    std::uint16_t area;
    std::uint16_t offset;
  };
  explicit constexpr CallSite(Parts parts) : area(parts.area), offset(parts.offset) {}
};

enum class EndCause {
  Normal,    // ESCAPE, end of redirected input
  Failure,   // numbered failure 1 to 255
  Internal,  // internal failure with a fixed text
  Break,     // CTRL+C or CTRL+BREAK during line input
  Startup,   // start-up failure, short form
  Signal,    // SIGTERM, SIGHUP, lost terminal: normal end sequence, status 128 + signal
};

struct ProgramEnd {
  EndCause cause = EndCause::Normal;
  int number = 0;                      // failure number for Failure
  std::string text;                    // failure text for Failure, Internal and Startup
  CallSite site = CallSite::at(0, 0);  // where the failing service was called
  int signal = 0;                      // for Signal
  // Startup: the text stands alone on its line, with no line end before it
  // (a refusal of the terminal, right after the shell's own line).
  bool aloneOnItsLine = false;
};

// Failure texts for the numbers the program can raise; other numbers give
// "Unprintable error".
std::string_view failureText(int number);

[[noreturn]] void raiseFailure(int number, CallSite site = {});
[[noreturn]] void raiseInternalFailure(std::string_view text, CallSite site = {});
// The start-up failure's text where the machine cannot be set up; a start-up
// failure with a more precise reason gives its own text.
inline constexpr std::string_view kStartupFailureText = "Error during run-time initialization";
[[noreturn]] void raiseStartupFailure(std::string_view text = kStartupFailureText);
// A start-up failure told in one line of its own: the terminal cannot be used.
[[noreturn]] void raiseTerminalRefusal(std::string_view text);
[[noreturn]] void stopProgram();
[[noreturn]] void stopOnBreak();
[[noreturn]] void stopOnSignal(int signal);

// The process exit status for an end: 0 normal, the failure number, 255 for
// internal and start-up failures, 130 for a break, 128 + signal.
int exitStatusFor(const ProgramEnd& end);

// The one-line long form: text, " in ", "module ", "QUOBEX3 ", " at address ", location.
std::string longFailureLine(const ProgramEnd& end);

namespace failure {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kOldReportNotRestored = 77;
}  // namespace failure

}  // namespace quobex
