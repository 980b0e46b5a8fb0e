#include "platform/terminal/capabilities.h"

#include <span>

// Before term.h, whose capability macros would rename words in it.
#include "platform/terminal/key_sequences.h"

#include <term.h>

namespace quobex {

namespace {

// The key strings looked up: every capability the table of key sequences
// names (the PC's keys and their SHIFT, ALT and CTRL forms where terminfo has
// names for them).
const std::span<const char* const> kKeyNames = terminfoKeyNames();

// A string capability, or empty when the entry lacks it.
std::string stringCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

TerminalCapabilities readLoadedEntry() {
  TerminalCapabilities capabilities;
  capabilities.cursorAddressing = !stringCapability("cup").empty();
  capabilities.backgroundColourErase = tigetflag(const_cast<char*>("bce")) > 0;
  const int colours = tigetnum(const_cast<char*>("colors"));
  capabilities.colours = colours > 0 ? colours : 0;
  // RGB is a flag in most entries, the bits per colour in some.
  capabilities.trueColour =
      tigetflag(const_cast<char*>("RGB")) > 0 || tigetnum(const_cast<char*>("RGB")) > 0;
  capabilities.cursorStyleReset = stringCapability("Se");
  capabilities.wrapsAfterLastColumn =
      tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) > 0;
  capabilities.keypadTransmitOn = stringCapability("smkx");
  capabilities.keypadTransmitOff = stringCapability("rmkx");
  for (const char* name : kKeyNames) {
    std::string bytes = stringCapability(name);
    if (!bytes.empty()) capabilities.keys.push_back({name, std::move(bytes)});
  }
  return capabilities;
}

}  // namespace

std::optional<TerminalCapabilities> readTerminalCapabilities(const char* term, int fd) {
  int status = 0;
  if (setupterm(term, fd, &status) != 0 || status != 1) return std::nullopt;
  TerminalCapabilities capabilities = readLoadedEntry();
  del_curterm(cur_term);
  cur_term = nullptr;
  return capabilities;
}

}  // namespace quobex
