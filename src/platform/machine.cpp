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

bool terminalHasTrueColour() {
  const char* value = std::getenv("COLORTERM");
  if (value == nullptr) return false;
  const std::string_view colours(value);
  return colours == "truecolor" || colours == "24bit";
}

// tmux and screen keep no cells after an erase through the end of a row.
bool terminalErasesToRowEnd() {
  if (std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr) return true;
  const std::string_view name(term);
  return name.rfind("tmux", 0) != 0 && name.rfind("screen", 0) != 0;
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
  options.utf8 = localeIsUtf8();
  options.trueColour = terminalHasTrueColour();
  options.erasesToRowEnd = terminalErasesToRowEnd();
  options.keepSignalKeys = !machine.flags.inputIsConsole;
  options.askKeyboardProtocol = machine.flags.inputIsConsole;
  auto display = std::make_unique<TerminalDisplay>(machine.terminal.get(), options);
  if (machine.flags.inputIsConsole) {
    auto keys = std::make_unique<TerminalKeySource>(machine.terminal.get(), *machine.signals,
                                                    display.get());
    const auto capabilities = readTerminalCapabilities(nullptr, machine.terminal.get());
    keys->useDecoder(KeyDecoder(
        keyDecoderSettingsFor(capabilities ? capabilities->keys : std::vector<TerminfoKey>{})));
    machine.keys = std::move(keys);
  } else {
    machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, machine.signals.get(),
                                                    hooksFor(*display), machine.terminal.get());
  }
  machine.display = std::move(display);
  return machine;
}

}  // namespace quobex
