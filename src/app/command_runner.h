// The command line's work once the machine is set up: the answer on
// standard output, the report through the output channel as the form writes
// it, and batches streamed block by block. The machine comes in as the
// streams, the batch reader and the devices the program's entry hands over.
//
// One rule for every failure: what failed is named with the failure's text
// and number, the number the form gives the same fault, and that number is
// the exit status ("quobex: r.txt: Path not found (76)"). Standard output is
// such a device too (61 when it is full, 75 when it is closed); a pipe whose
// reader has gone ends the program quietly with 141, as SIGPIPE would.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "console/channel_device.h"
#include "console/device_failure.h"

namespace quobex {

// How a write to standard output ended: every byte written, the device's
// condition, or a pipe whose reader has gone.
struct OutputStatus {
  DeviceStatus device;
  bool readerGone = false;
  bool ok() const { return device.ok() && !readerGone; }
};

// Standard output, written whole, and standard error.
struct CommandStreams {
  std::function<OutputStatus(std::string_view)> output;
  std::function<void(std::string_view)> errors;
};

// What one read of a batch gave: a count of bytes (0 at the end), or the
// condition of a failure.
struct BatchRead {
  std::size_t count = 0;
  DeviceStatus status;
};
using BatchReader = std::function<BatchRead(std::span<char> buffer)>;

// The devices a report goes to: the printers, and the file system holding
// the report file; standard output for --report - is the streams' own.
struct ReportDevices {
  PrinterPort& printers;
  FileSystem& files;
};

// The answer is not all there: a batch had a bad row, or nothing fitted.
inline constexpr int kTroubleStatus = 1;
// Standard output's reader has gone: the status of a program ended by
// SIGPIPE (13).
inline constexpr int kReaderGoneStatus = 128 + 13;

// "quobex: " and the message, one line on standard error.
void complain(const CommandStreams& streams, std::string_view message);

// A refused command line: its line, and the way to --help where that helps.
// The exit status: 2.
int refuseCommandLine(const ParsedCommandLine& parsed, const CommandStreams& streams);

// "quobex: WHAT: Text (N)" for a device's failure in a phase; returns N.
int deviceFailure(const CommandStreams& streams, std::string_view what, DeviceStatus status,
                  DevicePhase phase);

// Writes text to standard output. The exit status: 0, or that of the failure.
int runText(std::string_view text, const CommandStreams& streams);

// The answer for the command's profile, then its report to the file and the
// printer as asked; `customerName` is already code page 437. The exit status:
// 0, 1 when nothing fits --within, or that of the failure.
int runAnswer(const CommandLine& command, const std::string& customerName,
              const ReportDevices& devices, const CommandStreams& streams);

// Answers every row of the batch; `source` names it in the messages. The
// exit status: 0 when every row was good, 1 when one was not, or that of the
// failure that stopped it.
int runBatch(const CommandLine& command, std::string_view source, const BatchReader& read,
             const CommandStreams& streams);

}  // namespace quobex
