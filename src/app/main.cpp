// The program's entry: sets the machine up, runs the program until it ends,
// runs the end sequence once and gives the terminal back on every path.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/command_runner.h"
#include "app/main_loop.h"
#include "app/program_state.h"
#include "app/shown_text.h"
#include "calc/report.h"
#include "console/failure.h"
#include "console/key_reader.h"
#include "console/output_channel.h"
#include "console/termination.h"
#include "console/text_screen.h"
#include "platform/customer_name.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "platform/report_file/target.h"
#include "platform/system/stop.h"
#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"

namespace {

using namespace quobex;

// Runs the program; every way out of it becomes the end that is reported.
ProgramEnd runUntilEnd(Services& services, ProgramState& state) {
  try {
    runProgram(services, state);
  } catch (const ProgramEnd& end) {
    return end;
  } catch (const std::bad_alloc&) {
    return ProgramEnd{EndCause::Failure, failure::kOutOfMemory,
                      std::string(failureText(failure::kOutOfMemory)), CallSite::at(0, 0), 0};
  } catch (...) {
    return ProgramEnd{EndCause::Internal, 0, "String space corrupt", CallSite::at(0, 0), 0};
  }
}

int runOnMachine(Machine& machine) {
  TextScreen screen(*machine.display);
  KeyReader keys(*machine.keys, screen);
  MachineDevices devices = makeMachineDevices(*machine.stop);
  OutputChannels channels(*devices.printers, *devices.files);
  Services services{screen, keys,
                    [&channels](OutputDestination destination, const std::string& customerName,
                                const RamRequirement& requirement, const ServerProfile& profile) {
                      writeReport(channels, destination, customerName, requirement, profile);
                    }};
  ProgramState state;
  const ProgramEnd end = runUntilEnd(services, state);

  EndContext context{screen, keys, [&channels] { channels.closeAllChannels(); },
                     machine.flags.inputIsConsole, machine.flags.outputIsConsole};
  try {
    return finishProgram(end, context);
  } catch (...) {
    machine.display->restore();
    return exitStatusFor(end);
  }
}

// The command line's machine: standard output and error, written whole.
CommandStreams standardStreams() {
  return {[](std::string_view text) { return writeAll(1, text); },
          [](std::string_view text) { return writeAll(2, text); }};
}

// The batch from its file, or from standard input for "-".
int runBatchOnMachine(const CommandLine& command, const CommandStreams& streams) {
  const bool fromStandardInput = command.batchFile == "-";
  const int fd = fromStandardInput ? 0 : sys::open(command.batchFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    complain(streams, shownText(command.batchFile) + ": " + std::strerror(errno));
    return kTroubleStatus;
  }
  const BatchReader read = [fd](std::span<char> buffer) -> long long {
    for (;;) {
      const ssize_t got = sys::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return got;
      if (errno != EINTR) return -errno;
    }
  };
  const int status =
      runBatch(fromStandardInput ? "standard input" : command.batchFile, read, streams);
  if (!fromStandardInput) sys::close(fd);
  return status;
}

// The answer and its report on the machine's printers and files; the report
// file is the named one or standard output.
int runAnswerOnMachine(const CommandLine& command, const CommandStreams& streams) {
  std::string customerName;
  if (command.customerName) {
    CustomerName converted = customerNameFromArgument(*command.customerName);
    if (!converted.error.empty()) {
      complain(streams, converted.error);
      return kUsageStatus;
    }
    customerName = std::move(converted.text);
  }
  StopSource stop;
  MachineDevices devices = makeMachineDevices(stop, command.printDestination);
  StandardOutputReport standardOutput;
  NamedReportFile namedFile(*devices.files, command.reportFile.value_or(""));
  FileSystem& files = command.reportFile == "-" ? static_cast<FileSystem&>(standardOutput)
                                                : static_cast<FileSystem&>(namedFile);
  return runAnswer(command, customerName, {*devices.printers, files}, streams);
}

// With arguments: the command line's answer, without the form and without
// the terminal.
int runWithArguments(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  const CommandStreams streams = standardStreams();
  if (!parsed.error.empty()) {
    complain(streams, parsed.error);
    return kUsageStatus;
  }
  switch (parsed.command.action) {
    case CommandAction::Help:
      return runText(helpText(), streams);
    case CommandAction::Version:
      return runText(versionText(), streams);
    case CommandAction::Batch:
      return runBatchOnMachine(parsed.command, streams);
    default:
      return runAnswerOnMachine(parsed.command, streams);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return runWithArguments(argc, argv);
  std::optional<Machine> machine;
  try {
    machine.emplace(openMachine());
  } catch (const ProgramEnd& end) {
    return reportStartupFailure(end);
  }
  const int status = runOnMachine(*machine);
  machine->display->restore();
  return status;
}
