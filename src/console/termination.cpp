#include "console/termination.h"

#include <string>

namespace quobex {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Plain bytes, wherever standard output goes.
void writeBytes(const OutputWriter& output, std::string_view text) {
  if (output) output(text);
}

// Standard output: on the console at the cursor with the cells keeping their
// colours, elsewhere as bytes.
void writeOutput(EndContext& context, std::string_view text) {
  if (context.outputIsConsole) {
    context.screen.writeConsoleText(text);
    return;
  }
  writeBytes(context.output, text);
}

void closeChannelsQuietly(EndContext& context) {
  if (!context.closeAllChannels) return;
  try {
    context.closeAllChannels();
  } catch (const ProgramEnd&) {
    // The end is already under way; a second failure while closing is not reported.
  }
}

// A stop (a signal, a lost terminal) ends the pause and the wait for the
// key at once, and the end goes on.
void promptForKey(EndContext& context) {
  if (!context.inputIsConsole || !context.outputIsConsole) return;
  writeOutput(context, kLineEnd);
  writeOutput(context, "Hit any key to return to system");
  context.screen.present();
  if (context.pause) context.pause(context.promptPauseMs);
  context.keys.discardWaiting();
  context.keys.waitAnyKeyUnfiltered();
  writeOutput(context, kLineEnd);
}

void restore(EndContext& context) {
  try {
    context.screen.restoreScreen();
  } catch (const ProgramEnd&) {
  }
}

}  // namespace

int finishProgram(const ProgramEnd& end, EndContext& context) {
  switch (end.cause) {
    case EndCause::Normal:
    case EndCause::Signal:
      closeChannelsQuietly(context);
      break;
    case EndCause::Failure:
    case EndCause::Internal:
      writeOutput(context, kLineEnd);
      writeOutput(context, longFailureLine(end));
      writeOutput(context, kLineEnd);
      closeChannelsQuietly(context);
      promptForKey(context);
      break;
    case EndCause::Break:
      context.keys.discardWaiting();
      writeOutput(context, "*Break*");
      closeChannelsQuietly(context);
      promptForKey(context);
      break;
    case EndCause::Startup:
      // The screen, never set up, is not given back.
      return reportStartupFailure(end, context.output);
  }
  restore(context);
  return exitStatusFor(end);
}

int reportStartupFailure(const ProgramEnd& end, const OutputWriter& output) {
  if (!end.aloneOnItsLine) writeBytes(output, kLineEnd);
  writeBytes(output, end.text);
  writeBytes(output, kLineEnd);
  return exitStatusFor(end);
}

}  // namespace quobex
