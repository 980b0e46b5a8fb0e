// The strings a terminal sends between an introducer and ST (ESC \) or BEL:
// answers to queries, titles, pasted data. Their bytes are never keys; the
// whole string goes to whoever asked the terminal for it.
#pragma once

#include <string>

namespace quobex {

enum class ControlStringKind {
  Osc,  // ESC ]: operating system command
  Dcs,  // ESC P: device control string
  Apc,  // ESC _: application program command
  Pm,   // ESC ^: privacy message
  Sos,  // ESC X: start of string
};

struct ControlString {
  ControlStringKind kind = ControlStringKind::Osc;
  std::string payload;  // the bytes between the introducer and the terminator
  friend bool operator==(const ControlString&, const ControlString&) = default;
};

}  // namespace quobex
