#include "platform/machine.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "console/failure.h"
#include "platform/cp437.h"
#include "platform/stdin_key_source.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_display.h"
#include "platform/terminal_key_source.h"

namespace quobex {

namespace {

constexpr std::string_view kStartupFailureText = "Error during run-time initialization";

// COLORTERM tells of 24-bit colour; the terminfo entry of 256 colours. A
// terminal without an entry gets what every colour terminal has.
RenderOptions renderOptionsFor(const std::optional<TerminalCapabilities>& capabilities) {
  RenderOptions options;
  options.utf8 = localeIsUtf8();
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string_view colours(colourTerm == nullptr ? "" : colourTerm);
  if (colours == "truecolor" || colours == "24bit") {
    options.colours = ColourMode::TrueColour;
  } else if (capabilities && capabilities->colours >= 256) {
    options.colours = ColourMode::Indexed256;
  }
  if (capabilities) {
    options.backgroundColourErase = capabilities->backgroundColourErase;
    options.autoWrap = capabilities->wrapsAfterLastColumn;
  }
  return options;
}

TerminalHooks hooksFor(TerminalDisplay& display) {
  return TerminalHooks{[&display] { display.resized(); }, [&display] { display.suspend(); },
                       [&display] { display.resume(); }};
}

}  // namespace

Machine openMachine() {
  // The character set only: numbers keep the C locale's form.
  std::setlocale(LC_CTYPE, "");
  Machine machine;
  machine.flags = readConsoleFlags();
  machine.signals = std::make_unique<SignalWatch>();
  if (!machine.signals->ready()) raiseStartupFailure(kStartupFailureText);
  machine.terminal = FileDescriptor(openTerminal());
  if (machine.terminal.get() < 0) {
    machine.display = std::make_unique<MemoryDisplay>();
    machine.keys =
        std::make_unique<StdinKeySource>(STDIN_FILENO, machine.signals.get(), TerminalHooks{});
    return machine;
  }
  TerminalDisplayOptions options;
  options.render = renderOptionsFor(readTerminalCapabilities(nullptr, machine.terminal.get()));
  options.keepSignalKeys = !machine.flags.inputIsConsole;
  options.askKeyboardProtocol = machine.flags.inputIsConsole;
  auto display = std::make_unique<TerminalDisplay>(machine.terminal.get(), options);
  if (machine.flags.inputIsConsole) {
    machine.keys = std::make_unique<TerminalKeySource>(machine.terminal.get(), *machine.signals,
                                                       display.get());
  } else {
    machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, machine.signals.get(),
                                                    hooksFor(*display), machine.terminal.get());
  }
  machine.display = std::move(display);
  return machine;
}

}  // namespace quobex
