/*
 * Carries out one parsed command and returns its exit status. A single answer is computed, written
 * to standard output and, when asked for, followed by the report through the output channels; a
 * batch is streamed through a BatchProcessor instead. Answers go to standard output and complaints
 * to standard error, so the two can be redirected apart. Nothing is kept between calls except the
 * LPDEST environment variable, which a print destination sets for the whole process.
 */
#include "platform/command_runner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/answer_output.h"
#include "app/batch.h"
#include "app/shown_text.h"
#include "calc/report.h"
#include "console/failure.h"
#include "console/output_channel.h"
#include "platform/customer_name.h"
#include "platform/devices.h"
#include "platform/report_target.h"
#include "platform/system_calls.h"
#include "platform/write_all.h"

namespace quobex {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
constexpr int kTroubleStatus = 1;
// Serves both as the read size and as the amount of output a batch gathers before writing it.
constexpr std::size_t kBlockSize = 64 * 1024;

void complain(std::string_view message) {
  writeAll(kStandardError, "quobex: " + std::string(message) + "\n");
}

std::string answerFor(const CommandLine& command, const RamRequirement& requirement) {
  switch (command.format) {
    case AnswerFormat::Json:
      return answerJson(command.profile, requirement);
    case AnswerFormat::Csv: {
      // The header goes first even for one answer, so the output is a complete table by itself.
      std::string csv = csvHeader();
      appendCsvRow(csv, command.profile, requirement);
      return csv;
    }
    case AnswerFormat::Text:
      break;
  }
  return answerText(requirement);
}

// The report through channel 1, as "File QUOBEX.TXT" and "Screen & Printer"
// write it; a failure ends with its number, as in the form.
int writeReports(const CommandLine& command, const std::string& customerName,
                 const RamRequirement& requirement) {
  if (command.print && !command.printDestination.empty()) {
    // CUPS takes the user's default destination from LPDEST first.
    ::setenv("LPDEST", command.printDestination.c_str(), 1);
  }
  MachineDevices devices = makeMachineDevices();
  StandardOutputReport standardOutput;
  NamedReportFile namedFile(*devices.files, command.reportFile.value_or("-"));
  FileSystem& files = command.reportFile == "-" ? static_cast<FileSystem&>(standardOutput)
                                                : static_cast<FileSystem&>(namedFile);
  // Declared last and so destroyed first, while the devices and files it was given still exist.
  OutputChannels channels(*devices.printers, files);
  try {
    if (command.reportFile) {
      writeReport(channels, OutputDestination::ReportFile, customerName, requirement,
                  command.profile);
    }
    if (command.print) {
      writeReport(channels, OutputDestination::ScreenAndPrinter, customerName, requirement,
                  command.profile);
    }
  } catch (const ProgramEnd& end) {
    channels.closeAllChannels();
    complain(longFailureLine(end));
    return exitStatusFor(end);
  }
  return 0;
}

int answer(const CommandLine& command) {
  std::string customerName;
  if (command.customerName) {
    CustomerName converted = customerNameFromArgument(*command.customerName);
    // The name is checked before anything is computed or written, so a refused one leaves standard
    // output empty.
    if (!converted.error.empty()) {
      complain(converted.error);
      return kUsageStatus;
    }
    customerName = std::move(converted.text);
  }
  const RamRequirement requirement = computeRamRequirement(command.profile);
  // When the report itself goes to standard output, the short answer is left out so that the two
  // do not mix. With no report file at all the comparison also holds, and the answer is written.
  if (command.reportFile != "-") {
    if (const int error = writeAll(kStandardOutput, answerFor(command, requirement))) {
      complain(std::string("standard output: ") + std::strerror(error));
      return kTroubleStatus;
    }
  }
  if (!command.reportFile && !command.print) return 0;
  return writeReports(command, customerName, requirement);
}

// Reads the batch block by block and writes the answers as they come.
int batch(const CommandLine& command) {
  const bool fromStandardInput = command.batchFile == "-";
  const std::string source = fromStandardInput ? "standard input" : shownText(command.batchFile);
  const int fd = fromStandardInput ? kStandardInput
                                   : sys::open(command.batchFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    complain(source + ": " + std::strerror(errno));
    return kTroubleStatus;
  }
  BatchProcessor processor(fromStandardInput ? "standard input" : command.batchFile);
  std::string block(kBlockSize, '\0');
  std::string output;
  std::string errors;
  output.reserve(2 * kBlockSize);
  bool readFailed = false;
  bool writeFailed = false;
  int writeError = 0;
  // Errors go out at every call, output only once `atLeast` bytes have gathered. With the limit of
  // 65536, 40000 bytes from one block stay in the buffer; another 40000 from the next make 80000,
  // which are then written together.
  const auto flush = [&](std::size_t atLeast) {
    if (!errors.empty()) {
      writeAll(kStandardError, errors);
      errors.clear();
    }
    if (output.size() >= atLeast && !output.empty()) {
      writeError = writeAll(kStandardOutput, output);
      writeFailed = writeError != 0;
      output.clear();
    }
  };
  for (;;) {
    const ssize_t got = sys::read(fd, block.data(), block.size());
    // A signal interrupted the read before any data came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      complain(source + ": " + std::strerror(errno));
      readFailed = true;
      break;
    }
    if (got == 0) break;
    processor.feed(std::string_view(block.data(), static_cast<std::size_t>(got)), output, errors);
    flush(kBlockSize);
    if (writeFailed) break;
  }
  if (!fromStandardInput) sys::close(fd);
  // The batch is finished only where the input truly ended, not where a read error cut it off.
  // Answers gathered before such an error still go out, because the flush below has a limit of 0.
  if (!readFailed && !writeFailed) processor.finish(output, errors);
  if (!writeFailed) flush(0);
  if (writeFailed) complain(std::string("standard output: ") + std::strerror(writeError));
  return processor.allGood() && !readFailed && !writeFailed ? 0 : kTroubleStatus;
}

}  // namespace

int runCommand(const CommandLine& command) {
  return command.action == CommandAction::Batch ? batch(command) : answer(command);
}

}  // namespace quobex
