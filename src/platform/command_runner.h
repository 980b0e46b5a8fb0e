// The command line's work on the machine: the answer on standard output, the
// report into a file, onto standard output or to the printer, and batches
// streamed from a file or standard input. No terminal is touched.
#pragma once

#include "app/command_line.h"

namespace quobex {

// Carries out an Answer or Batch command and gives the exit status.
int runCommand(const CommandLine& command);

}  // namespace quobex
