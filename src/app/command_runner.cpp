#include "app/command_runner.h"

#include <cstring>
#include <string>

#include "app/answer_output.h"
#include "app/batch.h"
#include "app/shown_text.h"
#include "calc/report.h"
#include "console/failure.h"
#include "console/output_channel.h"

namespace quobex {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::string answerFor(const CommandLine& command, const RamRequirement& requirement) {
  switch (command.format) {
    case AnswerFormat::Json:
      return answerJson(command.profile, requirement);
    case AnswerFormat::Csv: {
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
// write it; a failure ends with its number and its line, as in the form.
int writeReports(const CommandLine& command, const std::string& customerName,
                 const RamRequirement& requirement, const ReportDevices& devices,
                 const CommandStreams& streams) {
  OutputChannels channels(devices.printers, devices.files);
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
    complain(streams, longFailureLine(end));
    return exitStatusFor(end);
  }
  return 0;
}

}  // namespace

void complain(const CommandStreams& streams, std::string_view message) {
  std::string line = "quobex: ";
  line += message;
  line += '\n';
  streams.errors(line);
}

int runText(std::string_view text, const CommandStreams& streams) {
  if (const int error = streams.output(text)) {
    complain(streams, std::string("standard output: ") + std::strerror(error));
    return kTroubleStatus;
  }
  return 0;
}

int runAnswer(const CommandLine& command, const std::string& customerName,
              const ReportDevices& devices, const CommandStreams& streams) {
  const RamRequirement requirement = computeRamRequirement(command.profile);
  if (command.reportFile != "-") {
    if (const int status = runText(answerFor(command, requirement), streams)) return status;
  }
  if (!command.reportFile && !command.print) return 0;
  return writeReports(command, customerName, requirement, devices, streams);
}

int runBatch(std::string_view source, const BatchReader& read, const CommandStreams& streams) {
  BatchProcessor processor(source);
  std::string block(kBlockSize, '\0');
  std::string output;
  std::string errors;
  output.reserve(2 * kBlockSize);
  int readError = 0;
  int writeError = 0;
  // Messages go at once; answers once a block of them is ready.
  const auto flush = [&](std::size_t atLeast) {
    if (!errors.empty()) {
      streams.errors(errors);
      errors.clear();
    }
    if (!output.empty() && output.size() >= atLeast) {
      writeError = streams.output(output);
      output.clear();
    }
  };
  for (;;) {
    const long long got = read(block);
    if (got < 0) {
      readError = static_cast<int>(-got);
      break;
    }
    if (got == 0) break;
    processor.feed(std::string_view(block.data(), static_cast<std::size_t>(got)), output, errors);
    flush(kBlockSize);
    if (writeError != 0) break;
  }
  if (readError == 0 && writeError == 0) processor.finish(output, errors);
  if (writeError == 0) flush(0);
  if (readError != 0) complain(streams, shownText(source) + ": " + std::strerror(readError));
  if (writeError != 0) {
    complain(streams, std::string("standard output: ") + std::strerror(writeError));
  }
  return processor.allGood() && readError == 0 && writeError == 0 ? 0 : kTroubleStatus;
}

}  // namespace quobex
