#include "platform/machine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/capabilities.h"
#include "platform/terminal/display.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/stdin_key_source.h"

namespace quobex {

namespace {

// The colours the environment and the entry allow (the terminal may prove
// more), background-colour erase and wrap from the entry.
RenderOptions renderOptionsFor(const TerminalCapabilities& capabilities,
                               const std::string& characterSet) {
  RenderOptions options;
  options.glyphs = GlyphEncoding(characterSet);
  const char* colourTerm = std::getenv("COLORTERM");
  options.colours = colourModeFor(ColourFacts{colourTerm == nullptr ? "" : colourTerm,
                                              capabilities.trueColour, capabilities.colours});
  const char* term = std::getenv("TERM");
  options.backgroundColourErase =
      backgroundColourEraseUsable(term == nullptr ? "" : term, capabilities.backgroundColourErase);
  options.autoWrap = capabilities.wrapsAfterLastColumn;
  options.columnAddress = capabilities.columnAddress;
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
  shown += '"';
  return shown;
}

// The refusal is one line that fits 80 columns. Out of the way of the
// start, which runs it only where the terminal is refused.
[[noreturn, gnu::noinline]] void refuseTerminal(const char* term) {
  raiseTerminalRefusal("QUOBEX needs a terminal that can place the cursor: TERM is " +
                       shownTermName(term) + ".");
}

// The terminal must be able to place the cursor: nothing is sent to one
// that cannot, which would show the escape sequences as text.
TerminalCapabilities capabilitiesOf() {
  const char* term = std::getenv("TERM");
  auto capabilities = readTerminalCapabilities(term);
  if (!capabilities || !capabilities->cursorAddressing) refuseTerminal(term);
  return std::move(*capabilities);
}

// No terminal: the screen in memory, the keys from standard input.
[[gnu::noinline]] void openWithoutTerminal(Machine& machine, StopSource& stop) {
  machine.display = std::make_unique<MemoryDisplay>();
  machine.keys = std::make_unique<StdinKeySource>(STDIN_FILENO, stop, TerminalHooks{});
}

// The terminal's display with the keys of redirected standard input.
[[gnu::noinline]] void useRedirectedKeys(Machine& machine, StopSource& stop,
                                         TerminalDisplay& display) {
  machine.keys =
      std::make_unique<StdinKeySource>(STDIN_FILENO, stop, display.hooks(), machine.terminal.get());
}

// The keys from the terminal, decoded by its entry's key strings; they are
// read for the answers the first frame waits for too.
void useTerminalKeys(Machine& machine, StopSource& stop, TerminalDisplay& display,
                     TerminalCapabilities& capabilities, const std::string& characterSet) {
  auto keys = std::make_unique<TerminalKeySource>(machine.terminal.get(), stop, display.hooks());
  keys->useDecoder(
      KeyDecoder(keyDecoderSettingsFor(std::move(capabilities.keys), TypedCharset(characterSet))));
  // The keys go before the display (Machine's order): no frame comes then.
  display.useAnswerWait(
      [source = keys.get()](Deadline deadline) { source->awaitDeviceAttributes(deadline); });
  machine.keys = std::move(keys);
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
    openWithoutTerminal(machine, stop);
    return machine;
  }
  TerminalCapabilities capabilities = capabilitiesOf();
  TerminalDisplayOptions options;
  options.render = renderOptionsFor(capabilities, context.characterSet());
  options.keepSignalKeys = !machine.flags.inputIsConsole;
  options.askTerminal = machine.flags.inputIsConsole;
  options.askColours = options.render.colours == ColourMode::Ansi16;
  options.cursorStyleReset = std::move(capabilities.cursorStyleReset);
  if (machine.flags.inputIsConsole) {
    options.keypadTransmitOn = std::move(capabilities.keypadTransmitOn);
    options.keypadTransmitOff = std::move(capabilities.keypadTransmitOff);
  }
  auto display = std::make_unique<TerminalDisplay>(machine.terminal.get(), std::move(options));
  if (machine.flags.inputIsConsole) {
    useTerminalKeys(machine, stop, *display, capabilities, context.characterSet());
  } else {
    useRedirectedKeys(machine, stop, *display);
  }
  machine.display = std::move(display);
  return machine;
}

}  // namespace quobex
