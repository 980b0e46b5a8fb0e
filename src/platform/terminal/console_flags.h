// Whether standard input and standard output are the console (a terminal).
#pragma once

namespace quobex {

struct ConsoleFlags {
  bool inputIsConsole = false;
  bool outputIsConsole = false;
};

ConsoleFlags readConsoleFlags();

}  // namespace quobex
