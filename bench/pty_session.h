// A program run in a pseudo-terminal for the benchmarks: started with a
// window size and TERM, its output read as it comes (a device attributes
// query answered as a VT220 would), keys sent to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct PtyProgram {
  pid_t pid = -1;
  int master = -1;
  std::string output;  // everything read so far
};

PtyProgram startInPty(const std::vector<std::string>& arguments, int columns, int rows,
                      const char* term = "xterm-256color");

// Reads what the program sends within `timeout`; false when nothing came.
bool readFor(PtyProgram& program, std::chrono::milliseconds timeout);

// Reads until nothing has come for `quiet`, or until `limit` has passed.
void readUntilQuiet(PtyProgram& program, std::chrono::milliseconds quiet,
                    std::chrono::milliseconds limit = std::chrono::seconds(5));

// Reads until `mark` has come, or `limit` has passed; false then.
bool readUntil(PtyProgram& program, std::string_view mark,
               std::chrono::milliseconds limit = std::chrono::seconds(5));

void sendKeys(PtyProgram& program, std::string_view keys);

// Ends the program (SIGTERM) and waits for it.
void finish(PtyProgram& program);

}  // namespace bench
