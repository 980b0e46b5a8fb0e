#include "platform/machine.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "platform/system/cp437.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/stdin_key_source.h"

namespace quobex {

namespace {

// COLORTERM tells of 24-bit colour; the terminfo entry of 256 colours (else
// the 16 every colour terminal has), of background-colour erase and wrap.
RenderOptions renderOptionsFor(const TerminalCapabilities& capabilities) {
  RenderOptions options;
  options.utf8 = localeIsUtf8();
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string_view colours(colourTerm == nullptr ? "" : colourTerm);
  if (colours == "truecolor" || colours == "24bit") {
    options.colours = ColourMode::TrueColour;
  } else if (capabilities.colours >= 256) {
    options.colours = ColourMode::Indexed256;
  }
  options.backgroundColourErase = capabilities.backgroundColourErase;
  options.autoWrap = capabilities.wrapsAfterLastColumn;
  return options;
}

// Standard input, output and error closed at the start (`quobex <&-`) are
// opened on /dev/null: otherwise the first files the program opens, its
// signal pipe among them, would take their places. A closed standard input
// is so an empty redirected input.
void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    struct stat info {};
    if (sys::fstat(fd, &info) == 0 || errno != EBADF) continue;
    const int opened = sys::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) raiseStartupFailure();
  }
}

// The terminal must be able to place the cursor: nothing is sent to one
// that cannot, which would show the escape sequences as text.
TerminalCapabilities capabilitiesOf(int terminal) {
  const char* term = std::getenv("TERM");
  auto capabilities = readTerminalCapabilities(term, terminal);
  if (!capabilities || !capabilities->cursorAddressing) {
    std::string name = "unset";
    if (term != nullptr && *term != '\0') name = std::string("\"").append(term).append("\"");
    raiseStartupFailure("QUOBEX needs a terminal that can place the cursor; TERM is " + name +
                        ": set it to the name of such a terminal.");
  }
  return *capabilities;
}

}  // namespace

Machine openMachine() {
  openClosedStandardDescriptors();
  // The character set only: numbers keep the C locale's form.
  std::setlocale(LC_CTYPE, "");
  Machine machine;
  machine.flags = readConsoleFlags();
  machine.stop = std::make_unique<StopSource>();
  machine.signals = std::make_unique<SignalWatch>(*machine.stop);
  if (!machine.signals->ready()) raiseStartupFailure();
  machine.stop->setEndsProgram(signalEndsProgram);
  machine.terminal = FileDescriptor(openTerminal());
  machine.stop->setHangUpWatch(machine.terminal.get());
  // Keys from standard input take SIGINT as an end, the terminal's as a key.
  setInterruptEndsProgram(machine.terminal.get() < 0 || !machine.flags.inputIsConsole);
  if (machine.terminal.get() < 0) {
    machine.stop->setOtherSignal([](int signal) { actOnSignal(signal, TerminalHooks{}); });
    machine.display = std::make_unique<MemoryDisplay>();
    machine.keys =
        std::make_unique<StdinKeySource>(STDIN_FILENO, machine.signals.get(), TerminalHooks{});
    return machine;
  }
  const TerminalCapabilities capabilities = capabilitiesOf(machine.terminal.get());
  TerminalDisplayOptions options;
  options.render = renderOptionsFor(capabilities);
  options.keepSignalKeys = !machine.flags.inputIsConsole;
  options.askTerminal = machine.flags.inputIsConsole;
  if (machine.flags.inputIsConsole) {
    options.keypadTransmitOn = capabilities.keypadTransmitOn;
    options.keypadTransmitOff = capabilities.keypadTransmitOff;
  }
  auto display = std::make_unique<TerminalDisplay>(machine.terminal.get(), options);
  // A stop or a resize while the program waits elsewhere (the print
  // spooler) is acted on at once, as the key sources act on it.
  machine.stop->setOtherSignal(
      [hooks = display->hooks()](int signal) { actOnSignal(signal, hooks); });
  if (machine.flags.inputIsConsole) {
    auto keys = std::make_unique<TerminalKeySource>(machine.terminal.get(), *machine.signals,
                                                    display->hooks());
    keys->useDecoder(KeyDecoder(keyDecoderSettingsFor(capabilities.keys)));
    machine.keys = std::move(keys);
  } else {
    machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, machine.signals.get(),
                                                    display->hooks(), machine.terminal.get());
  }
  machine.display = std::move(display);
  return machine;
}

}  // namespace quobex
