#include "platform/machine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/stdin_key_source.h"

namespace quobex {

namespace {

// COLORTERM tells of 24-bit colour; the terminfo entry of 256 colours (else
// the 16 every colour terminal has), of background-colour erase and wrap.
RenderOptions renderOptionsFor(const TerminalCapabilities& capabilities, bool utf8) {
  RenderOptions options;
  options.utf8 = utf8;
  const char* colourTerm = std::getenv("COLORTERM");
  const std::string_view colours(colourTerm == nullptr ? "" : colourTerm);
  if (colours == "truecolor" || colours == "24bit") {
    options.colours = ColourMode::TrueColour;
  } else if (capabilities.colours >= 256) {
    options.colours = ColourMode::Indexed256;
  }
  const char* term = std::getenv("TERM");
  options.backgroundColourErase =
      backgroundColourEraseUsable(term == nullptr ? "" : term, capabilities.backgroundColourErase);
  options.autoWrap = capabilities.wrapsAfterLastColumn;
  return options;
}

// TERM as the refusal shows it: quoted, printable characters only, cut so
// that the line fits 80 columns.
std::string shownTermName(const char* term) {
  if (term == nullptr || *term == '\0') return "unset";
  constexpr std::size_t kLongest = 13;
  const std::string_view name(term);
  std::string shown = "\"";
  for (const char c : name.substr(0, kLongest)) shown += (c > ' ' && c < 0x7F) ? c : '?';
  if (name.size() > kLongest) shown += "...";
  return shown + "\"";
}

// The terminal must be able to place the cursor: nothing is sent to one
// that cannot, which would show the escape sequences as text. The refusal
// is one line that fits 80 columns.
TerminalCapabilities capabilitiesOf(int terminal) {
  const char* term = std::getenv("TERM");
  auto capabilities = readTerminalCapabilities(term, terminal);
  if (!capabilities || !capabilities->cursorAddressing) {
    raiseTerminalRefusal("QUOBEX needs a terminal that can place the cursor: TERM is " +
                         shownTermName(term) + ".");
  }
  return *capabilities;
}

}  // namespace

Machine openMachine(RunContext& context) {
  StopSource& stop = context.stop();
  Machine machine;
  machine.flags = readConsoleFlags();
  machine.terminal = FileDescriptor(openTerminal());
  if (machine.terminal.get() >= 0)
    machine.terminalHangUp = HangUpWatch(stop, machine.terminal.get());
  // Keys from standard input take SIGINT as an end, the terminal's as a key.
  stop.setEndsProgram(SIGINT, machine.terminal.get() < 0 || !machine.flags.inputIsConsole);
  if (machine.terminal.get() < 0) {
    machine.display = std::make_unique<MemoryDisplay>();
    machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, stop, TerminalHooks{});
    return machine;
  }
  const TerminalCapabilities capabilities = capabilitiesOf(machine.terminal.get());
  TerminalDisplayOptions options;
  options.render = renderOptionsFor(capabilities, context.characterSetIsUtf8());
  options.keepSignalKeys = !machine.flags.inputIsConsole;
  options.askTerminal = machine.flags.inputIsConsole;
  if (machine.flags.inputIsConsole) {
    options.keypadTransmitOn = capabilities.keypadTransmitOn;
    options.keypadTransmitOff = capabilities.keypadTransmitOff;
  }
  auto display = std::make_unique<TerminalDisplay>(machine.terminal.get(), options);
  if (machine.flags.inputIsConsole) {
    auto keys = std::make_unique<TerminalKeySource>(machine.terminal.get(), stop, display->hooks());
    KeyDecoderSettings settings = keyDecoderSettingsFor(capabilities.keys);
    settings.charset = TypedCharset(context.characterSet());
    keys->useDecoder(KeyDecoder(std::move(settings)));
    machine.keys = std::move(keys);
  } else {
    machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, stop, display->hooks(),
                                                    machine.terminal.get());
  }
  machine.display = std::move(display);
  return machine;
}

}  // namespace quobex
