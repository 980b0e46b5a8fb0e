// The cursor styles (DECSCUSR, CSI n SP q) among the bytes sent to a
// terminal, in the order sent.
#pragma once

#include <string>
#include <vector>

namespace quobex::testing {

inline std::vector<std::string> cursorStylesSent(const std::string& bytes) {
  std::vector<std::string> styles;
  for (std::size_t end = bytes.find(" q"); end != std::string::npos;
       end = bytes.find(" q", end + 2)) {
    const std::size_t start = bytes.rfind("\x1b[", end);
    if (start == std::string::npos) continue;
    const std::string parameters = bytes.substr(start + 2, end - start - 2);
    if (parameters.find_first_not_of("0123456789") == std::string::npos) {
      styles.push_back(parameters);
    }
  }
  return styles;
}

}  // namespace quobex::testing
