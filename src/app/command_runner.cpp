/*
 * Carries out a parsed command line and returns the program's exit status. runAnswer works out one
 * answer, prints it and then writes its report to a file, standard output or a printer; runBatch
 * reads a batch in blocks and passes them through a BatchProcessor. Both send their output through
 * the caller's streams and stop at the first device failure, whose number becomes the status.
 */
#include "app/command_runner.h"

#include <string>

#include "app/answer_output.h"
#include "app/batch.h"
#include "app/budget.h"
#include "app/form.h"
#include "app/shown_text.h"
#include "calc/report.h"
#include "console/failure.h"
#include "console/output_channel.h"

namespace quobex {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// The report for --report -, made whole in memory through the output
// channel as any report file is, then written to standard output with the
// answer's own rule for failures.
class ReportInMemory final : public FileSystem {
 public:
  DeviceStatus currentDirectory(std::string& directory) override {
    directory.assign(1, '/');
    return {};
  }
  // The name is ignored and every handle writes to the same bytes, so this object must outlive the
  // handles it gives out.
  FileOpening open(const std::string&) override { return {std::make_unique<Handle>(bytes), {}}; }

  std::string bytes;

 private:
  class Handle final : public ReportFileHandle {
   public:
    explicit Handle(std::string& bytes) : bytes_(bytes) {}
    DeviceStatus cut() override {
      bytes_.clear();
      return {};
    }
    DeviceStatus writeBlock(std::span<const std::uint8_t> bytes) override {
      bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return {};
    }
    DeviceStatus commit() override { return {}; }
    void abandon() noexcept override { bytes_.clear(); }

   private:
    std::string& bytes_;
  };
};

// Says nothing when the reader has gone; otherwise the message and the number come from
// deviceFailure.
int outputFailure(const CommandStreams& streams, const OutputStatus& status) {
  if (status.readerGone) return kReaderGoneStatus;
  return deviceFailure(streams, "standard output", status.device, DevicePhase::FileOutput);
}

std::string formatted(const CommandLine& command, const Answer& answer) {
  switch (command.format) {
    case AnswerFormat::Json:
      return answerJson(answer);
    case AnswerFormat::Csv:
      return answerCsv(answer);
    case AnswerFormat::Text:
      break;
  }
  return answerText(answer);
}

// The failure that ended a report, named after what it went to.
int reportFailure(const CommandStreams& streams, const std::string& what, const ProgramEnd& end) {
  // A signal ends the report without a message, leaving only its exit status; causes other than a
  // failure carry their own text.
  if (end.cause == EndCause::Failure) {
    complain(streams, what + ": " + std::string(failureText(end.number)) + " (" +
                          std::to_string(end.number) + ")");
  } else if (end.cause != EndCause::Signal) {
    complain(streams, what + ": " + end.text);
  }
  return exitStatusFor(end);
}

// The report through channel 1, as "File QUOBEX.TXT" and "Screen & Printer"
// write it, to the file (or standard output) and then the printer.
int writeReports(const CommandLine& command, const std::string& customerName, const Answer& answer,
                 const ReportDevices& devices, const CommandStreams& streams) {
  // Declared before the channels so that it is destroyed after them, since their report may go
  // into it.
  ReportInMemory standardOutput;
  const bool toStandardOutput = command.reportFile == "-";
  OutputChannels channels(devices.printers, toStandardOutput ? standardOutput : devices.files);
  // Kept outside the try and set before each report, so that the catch can name the device that
  // failed.
  std::string what;
  try {
    if (command.reportFile) {
      what = toStandardOutput ? "standard output" : shownText(*command.reportFile);
      writeReport(channels, OutputDestination::ReportFile, customerName, answer.requirement,
                  answer.profile);
    }
    if (toStandardOutput) {
      // The report leaves memory before the printer is tried; when standard output fails, nothing
      // is printed.
      if (const int status = runText(standardOutput.bytes, streams)) return status;
    }
    if (command.print) {
      what = command.printDestination.empty() ? "the default destination"
                                              : shownText(command.printDestination);
      writeReport(channels, OutputDestination::ScreenAndPrinter, customerName, answer.requirement,
                  answer.profile);
    }
  } catch (const ProgramEnd& end) {
    channels.closeAllChannels();
    return reportFailure(streams, what, end);
  }
  return 0;
}

// The profile with --most's value found, or nothing when nothing fits.
std::optional<Answer> answerOf(const CommandLine& command, const CommandStreams& streams) {
  ServerProfile profile = command.profile;
  if (command.mostField) {
    const std::optional<std::int16_t> most =
        mostWithin(profile, *command.mostField, *command.within);
    if (!most) {
      complain(streams, nothingFitsText(profile, *command.mostField, *command.within));
      return std::nullopt;
    }
    numberFieldValue(profile, *command.mostField) = *most;
  }
  Answer answer = answerFor(profile, command.explain);
  if (command.mostField) answer.most = MostFound{*command.mostField, command.within->text};
  return answer;
}

}  // namespace

void complain(const CommandStreams& streams, std::string_view message) {
  std::string line = "quobex: ";
  line += message;
  line += '\n';
  streams.errors(line);
}

int refuseCommandLine(const ParsedCommandLine& parsed, const CommandStreams& streams) {
  std::string text = "quobex: " + parsed.error + "\n";
  if (parsed.pointToHelp) text += kPointToHelp;
  streams.errors(text);
  return kUsageStatus;
}

// The number serves twice, in the message and as the exit status, so a caller can return this
// result directly.
int deviceFailure(const CommandStreams& streams, std::string_view what, DeviceStatus status,
                  DevicePhase phase) {
  const int number = failureForDevice(status, phase);
  complain(streams, std::string(what) + ": " + std::string(failureText(number)) + " (" +
                        std::to_string(number) + ")");
  return number;
}

int runText(std::string_view text, const CommandStreams& streams) {
  const OutputStatus status = streams.output(text);
  return status.ok() ? 0 : outputFailure(streams, status);
}

int runAnswer(const CommandLine& command, const std::string& customerName,
              const ReportDevices& devices, const CommandStreams& streams) {
  const std::optional<Answer> answer = answerOf(command, streams);
  if (!answer) return kTroubleStatus;
  // With "--report -" the report takes the answer's place on standard output. With no report file
  // the comparison is also true, since an empty optional differs from any string, so the answer is
  // printed.
  if (command.reportFile != "-") {
    if (const int status = runText(formatted(command, *answer), streams)) return status;
  }
  if (!command.reportFile && !command.print) return 0;
  return writeReports(command, customerName, *answer, devices, streams);
}

// Reads until the source ends or a device fails. Rows gather in memory and go out once they reach
// 64 KB, before a message, or at the end.
int runBatch(const CommandLine& command, std::string_view source, const BatchReader& read,
             const CommandStreams& streams) {
  BatchOptions options;
  options.json = command.format == AnswerFormat::Json;
  options.explain = command.explain;
  options.mostField = command.mostField;
  options.within = command.within;
  BatchProcessor processor(source, std::move(options));
  std::string block(kBlockSize, '\0');
  std::string rows;
  rows.reserve(4 * kBlockSize);
  // Zero while all devices work; the first failure sets it, and that ends the loop and silences
  // both lambdas below.
  int failure = 0;
  // The rows written so far go out before each message, so that the
  // message follows its row in a merged stream.
  const auto writeRows = [&] {
    if (failure == 0 && !rows.empty()) {
      const OutputStatus status = streams.output(rows);
      if (!status.ok()) failure = outputFailure(streams, status);
    }
    rows.clear();
  };
  const BatchMessage message = [&](std::string_view line) {
    writeRows();
    if (failure == 0) streams.errors(line);
  };
  while (failure == 0) {
    const BatchRead got = read(block);
    if (!got.status.ok()) {
      // The rows finished before the read failed still go out. If that write fails too, its
      // failure is the one reported.
      writeRows();
      if (failure == 0) {
        failure = deviceFailure(streams, shownText(source), got.status, DevicePhase::FileOutput);
      }
      break;
    }
    if (got.count == 0) {
      // finish may add rows and messages of its own, so the last writeRows comes after it.
      processor.finish(rows, message);
      writeRows();
      break;
    }
    processor.feed(std::string_view(block.data(), got.count), rows, message);
    if (rows.size() >= kBlockSize) writeRows();
  }
  // A device failure outranks bad rows: the status is its number rather than 1.
  if (failure != 0) return failure;
  return processor.allGood() ? 0 : kTroubleStatus;
}

}  // namespace quobex
