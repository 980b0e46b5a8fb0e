#include "platform/terminal_capabilities.h"

#include <term.h>

#include <array>

namespace quobex {

namespace {

// The key strings looked up: the PC's keys and their SHIFT, ALT and CTRL
// forms where terminfo has names for them (the extended names end in the
// xterm modifier value: 2 SHIFT, 3 ALT, 5 CTRL).
constexpr std::array kKeyNames{
    "kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend",  "kpp",  "knp",  "kich1", "kdch1",
    "kbs",   "kcbt",  "kf1",   "kf2",   "kf3",   "kf4",   "kf5",  "kf6",  "kf7",   "kf8",
    "kf9",   "kf10",  "kf11",  "kf12",  "kLFT",  "kRIT",  "kHOM", "kEND", "kPRV",  "kNXT",
    "kIC",   "kDC",   "kri",   "kind",  "kLFT3", "kRIT3", "kUP3", "kDN3", "kHOM3", "kEND3",
    "kPRV3", "kNXT3", "kIC3",  "kDC3",  "kLFT5", "kRIT5", "kUP5", "kDN5", "kHOM5", "kEND5",
    "kPRV5", "kNXT5", "kIC5",  "kDC5",  "kf13",  "kf14",  "kf15", "kf16", "kf17",  "kf18",
    "kf19",  "kf20",  "kf21",  "kf22",  "kf23",  "kf24",  "kf25", "kf26", "kf27",  "kf28",
    "kf29",  "kf30",  "kf31",  "kf32",  "kf33",  "kf34",  "kf35", "kf36", "kf37",  "kf38",
    "kf39",  "kf40",  "kf41",  "kf42",  "kf43",  "kf44",  "kf45", "kf46", "kf47",  "kf48",
};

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
