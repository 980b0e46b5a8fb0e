// The program's entry: sets the machine up, runs the program until it ends,
// runs the end sequence once and gives the terminal back on every path.
#include <exception>
#include <new>
#include <optional>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "calc/report.h"
#include "console/failure.h"
#include "console/key_reader.h"
#include "console/output_channel.h"
#include "console/termination.h"
#include "console/text_screen.h"
#include "platform/devices.h"
#include "platform/machine.h"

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
  MachineDevices devices = makeMachineDevices();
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

}  // namespace

int main() {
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
