// Reading an in-memory screen in tests.
#pragma once

#include <string>

#include "console/screen_image.h"

namespace quobex::testing {

// The characters of columns first to last of a row.
inline std::string rowText(const ScreenImage& image, int row, int first = 1,
                           int last = kScreenColumns) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(image.at(row, column).character);
  }
  return text;
}

}  // namespace quobex::testing
