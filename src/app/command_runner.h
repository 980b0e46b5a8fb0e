// The command line's work once the machine is set up: the answer on
// standard output, the report through the output channel as the form writes
// it, and batches streamed block by block. The machine comes in as the
// streams, the batch reader and the devices the program's entry hands over.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "console/channel_device.h"

namespace quobex {

// Standard output and standard error: each call writes all of the text and
// gives 0, or the errno of the failure.
struct CommandStreams {
  std::function<int(std::string_view)> output;
  std::function<int(std::string_view)> errors;
};

// Reads the next bytes of a batch into the buffer: their count, 0 at the
// end, or minus the errno of a failure.
using BatchReader = std::function<long long(std::span<char> buffer)>;

// The devices a report goes to: the printers, and the file system holding
// the report file (the named file or standard output).
struct ReportDevices {
  PrinterPort& printers;
  FileSystem& files;
};

inline constexpr int kTroubleStatus = 1;

// "quobex: " and the message, one line on standard error.
void complain(const CommandStreams& streams, std::string_view message);

// The help or the version on standard output. The exit status: 0, or 1
// when standard output cannot be written.
int runText(std::string_view text, const CommandStreams& streams);

// The answer for the command's profile, then its report to the file and the
// printer as asked; `customerName` is already code page 437. The exit status:
// 0, 1 when standard output cannot be written, or the failure's number.
int runAnswer(const CommandLine& command, const std::string& customerName,
              const ReportDevices& devices, const CommandStreams& streams);

// Answers every row of the batch; `source` names it in the messages. The
// exit status: 0 when every row was good, else 1.
int runBatch(std::string_view source, const BatchReader& read, const CommandStreams& streams);

}  // namespace quobex
