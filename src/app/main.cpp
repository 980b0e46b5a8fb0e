// The program's entry: makes the run's context first, then runs the form or
// the command line; each turns a stop (a signal, a lost terminal) into its
// own end: the form's end sequence, the command line's exit status 128 + n.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
#include "platform/run_context.h"
#include "platform/system/errno_condition.h"
#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"

namespace {

using namespace quobex;

// The form's end is the stop where one came before it: the program was asked
// to end (a signal, the terminal lost) whatever it was doing then, and the
// wait that saw the stop gave up what it was waiting for.
ProgramEnd stopBecomesTheEnd(ProgramEnd end, StopSource& stop) {
  if (end.cause == EndCause::Signal) return end;
  if (const int signal = stop.take(); signal != 0) {
    return ProgramEnd{EndCause::Signal, 0, {}, CallSite::at(0, 0), signal};
  }
  return end;
}

// Standard output for the form's failure reports: a signal ends a write
// that cannot go on.
OutputWriter standardOutput(StopSource& stop) {
  return [&stop](std::string_view bytes) { writeAll(STDOUT_FILENO, bytes, stop, kNoDeadline); };
}

// The end sequence on the machine. Out of the way of the start, which the
// form runs before its first key.
[[gnu::noinline]] int finishOnMachine(const ProgramEnd& end, Machine& machine, RunContext& run,
                                      TextScreen& screen, KeyReader& keys,
                                      OutputChannels& channels) {
  EndContext context{
      screen,
      keys,
      [&channels] { channels.closeAllChannels(); },
      machine.flags.inputIsConsole,
      machine.flags.outputIsConsole,
      standardOutput(run.stop()),
      kPromptPauseMs,
      [&run](int milliseconds) { pauseFor(std::chrono::milliseconds(milliseconds), run.stop()); }};
  try {
    return finishProgram(end, context);
  } catch (...) {
    machine.display->restore();
    return exitStatusFor(end);
  }
}

int runOnMachine(Machine& machine, RunContext& run) {
  TextScreen screen(*machine.display);
  KeyReader keys(*machine.keys, screen);
  MachineDevices devices = makeMachineDevices(run);
  OutputChannels channels(*devices.printers, *devices.files);
  Services services{screen, keys,
                    [&channels](OutputDestination destination, const std::string& customerName,
                                const RamRequirement& requirement, const ServerProfile& profile) {
                      writeReport(channels, destination, customerName, requirement, profile);
                    }};
  ProgramState state;
  const ProgramEnd end = stopBecomesTheEnd(runUntilEnd(services, state), run.stop());
  return finishOnMachine(end, machine, run, screen, keys, channels);
}

// A form that cannot start says why on standard output.
[[gnu::noinline]] int failToStart(const ProgramEnd& end, StopSource& stop) {
  return reportStartupFailure(end, standardOutput(stop));
}

// The form: the machine from the context, the program until it ends, the
// end sequence, the terminal given back on every path.
int runForm(RunContext& run) {
  if (!run.ready()) {
    return failToStart(
        ProgramEnd{EndCause::Startup, 0, std::string(kStartupFailureText), CallSite::at(0, 0), 0},
        run.stop());
  }
  std::optional<Machine> machine;
  try {
    machine.emplace(openMachine(run));
  } catch (const ProgramEnd& end) {
    return failToStart(end, run.stop());
  }
  const int status = runOnMachine(*machine, run);
  machine->display->restore();
  return status;
}

// The command line's standard output and error, written whole; once a stop
// came nothing more is written, and a write that waits ends with the stop
// (whose exit status then replaces the failure). A pipe whose reader has
// gone (EPIPE: SIGPIPE is ignored) is told apart from the device's other
// conditions: the command line then ends quietly with 128 + SIGPIPE.
CommandStreams standardStreams(StopSource& stop) {
  return {[&stop](std::string_view text) {
            OutputStatus status;
            const int error =
                stop.take() != 0 ? kWriteStopped : writeAll(STDOUT_FILENO, text, stop, kNoDeadline);
            if (error == EPIPE) {
              status.readerGone = true;
            } else if (error == kWriteStopped || error == kWriteTimedOut) {
              status.device = conditionOfErrno(EINTR);
            } else if (error != 0) {
              status.device = conditionOfErrno(error);
            }
            return status;
          },
          [&stop](std::string_view text) {
            if (stop.take() == 0) writeAll(STDERR_FILENO, text, stop, kNoDeadline);
          }};
}

// The batch from its file, or from standard input for "-"; a stop ends the
// reading as a failure to read, which the stop's exit status then replaces.
int runBatchOnMachine(const CommandLine& command, const CommandStreams& streams, StopSource& stop) {
  const bool fromStandardInput = command.batchFile == "-";
  const int fd = fromStandardInput ? 0 : sys::open(command.batchFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return deviceFailure(streams, shownText(command.batchFile), conditionOfErrno(errno),
                         DevicePhase::OpenFile);
  }
  const BatchReader read = [fd, &stop](std::span<char> buffer) -> BatchRead {
    for (;;) {
      if (waitFor(fd, POLLIN, stop, kNoDeadline).stopped()) return {0, conditionOfErrno(EINTR)};
      const ssize_t got = sys::read(fd, buffer.data(), buffer.size());
      if (got >= 0) return {static_cast<std::size_t>(got), {}};
      if (errno != EINTR && errno != EAGAIN) return {0, conditionOfErrno(errno)};
    }
  };
  const int status =
      runBatch(command, fromStandardInput ? "standard input" : command.batchFile, read, streams);
  if (!fromStandardInput) sys::close(fd);
  return status;
}

// The answer and its report on the machine's printers and files.
int runAnswerOnMachine(const CommandLine& command, const CommandStreams& streams, RunContext& run) {
  std::string customerName;
  if (command.customerName) {
    CustomerName converted =
        customerNameFromArgument(*command.customerName, TypedCharset(run.characterSet()));
    if (!converted.error.empty()) {
      complain(streams, converted.error);
      return kUsageStatus;
    }
    customerName = std::move(converted.text);
  }
  MachineDevices devices = makeMachineDevices(run, command.printDestination);
  NamedReportFile namedFile(*devices.files, command.reportFile.value_or(""));
  return runAnswer(command, customerName, {*devices.printers, namedFile}, streams);
}

// With arguments: the command line's answer, without the form and without
// the terminal.
int runCommand(int argc, char** argv, const CommandStreams& streams, RunContext& run) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ParsedCommandLine parsed = parseCommandLine(arguments);
  if (!parsed.error.empty()) return refuseCommandLine(parsed, streams);
  switch (parsed.command.action) {
    case CommandAction::Help:
      return runText(helpText(), streams);
    case CommandAction::Version:
      return runText(versionText(), streams);
    case CommandAction::Batch:
      return runBatchOnMachine(parsed.command, streams, run.stop());
    default:
      return runAnswerOnMachine(parsed.command, streams, run);
  }
}

// The command line's status is the stop's, 128 + n, where one came. Kept
// out of main, so that the form's start does not carry the command line's
// code.
[[gnu::noinline]] int runCommandLine(int argc, char** argv, RunContext& run) {
  const CommandStreams streams = standardStreams(run.stop());
  if (!run.ready()) {
    complain(streams, std::string("the process could not be set up: ") + std::strerror(errno));
    return kTroubleStatus;
  }
  const int status = runCommand(argc, argv, streams, run);
  if (const int signal = run.stop().take(); signal != 0) return 128 + signal;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  RunContext run(argc > 1 ? FrontEnd::CommandLine : FrontEnd::Form);
  return argc > 1 ? runCommandLine(argc, argv, run) : runForm(run);
}
