/*
 * Asks isatty about standard input and output independently.
 */
#include "platform/terminal/console_flags.h"

#include <unistd.h>

namespace quobex {

ConsoleFlags readConsoleFlags() {
  ConsoleFlags flags;
  // A closed descriptor also gives false.
  flags.inputIsConsole = isatty(STDIN_FILENO) == 1;
  flags.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  return flags;
}

}  // namespace quobex
