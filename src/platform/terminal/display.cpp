#include "platform/terminal/display.h"

#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <string>

#include "console/failure.h"
#include "console/text_screen.h"
#include "platform/system/system_calls.h"
#include "platform/system/write_all.h"
#include "platform/terminal/shown_rows.h"
#include "platform/terminal/terminal_answers.h"

namespace quobex {

namespace {

// The keyboard protocol's flags, then the cursor style (DECRQSS for
// DECSCUSR), the colours where asked, then the device attributes, which
// every terminal answers: its answer comes after those of the questions the
// terminal understood.
constexpr std::string_view kKeyboardAndCursorQueries = "\x1b[?u\x1bP$q q\x1b\\";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// How long the first frame waits at most for the answers: a terminal on the
// same machine answers within milliseconds; a later answer still counts,
// and the screen is painted again when it changes the colours.
constexpr auto kAnswerWait = std::chrono::milliseconds(200);
constexpr std::string_view kKeyboardProtocolPush = "\x1b[>1u";
constexpr std::string_view kKeyboardProtocolSet = "\x1b[=1u";
constexpr std::string_view kKeyboardProtocolPop = "\x1b[<u";

termios rawModes(termios modes, bool keepSignalKeys) {
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (!keepSignalKeys) modes.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Started in the background, the process stops at the first change of modes
// until it is brought to the foreground; continuing it interrupts the call.
bool getModes(int fd, termios& modes) {
  while (sys::tcgetattr(fd, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool setModes(int fd, const termios& modes) {
  while (sys::tcsetattr(fd, TCSADRAIN, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// The fewest rows that show the screen: 24, since row 25 holds something to
// see only while the function-key line is on, and then the rows shown move
// up by one (shown_rows.h).
constexpr int kFewestRows = kScreenRows - 1;

// A terminal that does not tell its size (0 x 0) is taken to be large enough.
bool largeEnough(TerminalSize size) {
  if (size.columns == 0 || size.rows == 0) return true;
  return size.columns >= kScreenColumns && size.rows >= kFewestRows;
}

// The text broken into lines of at most `width` characters at its spaces (a
// word longer than that at the width), each ended by CR LF but the last.
std::string wrappedAtSpaces(std::string_view text, std::size_t width) {
  std::string out;
  std::size_t lineLength = 0;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    while (!word.empty()) {
      const std::size_t needed = (lineLength > 0 ? 1 : 0) + word.size();
      if (lineLength > 0 && lineLength + needed > width) {
        out += "\r\n";
        lineLength = 0;
        continue;
      }
      if (lineLength > 0) {
        out += ' ';
        ++lineLength;
      }
      const std::string_view part = word.substr(0, width - lineLength);
      out += part;
      lineLength += part.size();
      word.remove_prefix(part.size());
    }
  }
  return out;
}

}  // namespace

std::string tooSmallMessage(TerminalSize size) {
  const std::string lines[] = {"QUOBEX needs a terminal of at least 80 columns and " +
                                   std::to_string(kFewestRows) + " rows.",
                               "This one has " + std::to_string(size.columns) + " columns and " +
                                   std::to_string(size.rows) + " rows: please make it larger."};
  // One column to spare: a terminal that wraps as soon as its last column is
  // written would leave an empty row after a full line.
  const auto width = static_cast<std::size_t>(std::max(1, size.columns - 1));
  return wrappedAtSpaces(lines[0], width) + "\r\n" + wrappedAtSpaces(lines[1], width);
}

TerminalDisplay::TerminalDisplay(int fd, TerminalDisplayOptions options)
    : fd_(fd), options_(std::move(options)), undo_(fd), render_(std::move(options_.render)) {
  handle(TerminalEvent::Start);
}

TerminalDisplay::~TerminalDisplay() { restore(); }

void TerminalDisplay::handle(TerminalEvent event) {
  const TerminalTransition next = transition(phase_, event);
  phase_ = next.phase;
  switch (next.step) {
    case TerminalStep::Nothing:
      break;
    case TerminalStep::TakeAndAsk:
      take(next.step);
      measure();
      forgetShown(view_);
      break;
    case TerminalStep::Take:
      try {
        take(next.step);
      } catch (const ProgramEnd&) {
        phase_ = TerminalPhase::GivenBack;  // the terminal refuses its modes: try at the next
        break;
      }
      forgetShown(view_);  // given back, the terminal shows its own cursor shape
      repaintAll();
      break;
    case TerminalStep::TakeAgain:
      setProgramModes();
      switchModesOn(true);
      forgetShown(view_);
      repaintAll();
      break;
    case TerminalStep::Repaint: {
      const int style = view_.cursorStyle;
      forgetShown(view_);
      view_.cursorStyle = style;
      repaintAll();
      break;
    }
    case TerminalStep::GiveBack:
      undo_.runAll();
      break;
  }
}

// Saves the terminal's modes and sets the program's; records, with its undo,
// everything the program may change while it holds the terminal.
void TerminalDisplay::take(TerminalStep step) {
  termios saved{};
  if (!getModes(fd_, saved)) raiseStartupFailure();
  undo_.pushModes(saved);
  programModes_ = rawModes(saved, options_.keepSignalKeys);
  if (!setProgramModes()) {
    undo_.runAll();
    raiseStartupFailure();
  }
  if (step == TerminalStep::TakeAndAsk && options_.askTerminal) {
    std::string queries(kKeyboardAndCursorQueries);
    if (options_.askColours) queries += kColourQueries;
    queries += kDeviceAttributesQuery;
    send(queries);
    answersAwaited_ = options_.askColours || options_.cursorStyleReset.empty();
  }
  switchModesOn(false);
  if (!options_.keypadTransmitOn.empty()) undo_.pushBytes(options_.keypadTransmitOff);
  if (keyboardProtocol_) undo_.pushBytes(std::string(kKeyboardProtocolPop));
  undo_.pushBytes("\x1b[m");
  // Given back, the terminal shows its own cursor style: nothing to undo
  // until the program sends one of its own.
  cursorShapeUndo_ = undo_.pushBytes("");
  cursorUndo_.clear();
  ownShapeShown_ = true;
  undo_.pushBytes("\x1b[?25h");
}

bool TerminalDisplay::setProgramModes() { return setModes(fd_, programModes_); }

// Keypad-transmit mode and the keyboard protocol, on. Sent again as they are
// after a stop that gave no notice: whoever had the terminal meanwhile may
// have switched them off; the protocol's flags are set, not pushed again.
void TerminalDisplay::switchModesOn(bool again) {
  std::string bytes = options_.keypadTransmitOn;
  if (keyboardProtocol_) bytes += again ? kKeyboardProtocolSet : kKeyboardProtocolPush;
  send(bytes);
}

void TerminalDisplay::measure() {
  size_ = terminalSize(fd_);
  render_.columns = size_.columns;
  render_.rows = size_.rows;
}

void TerminalDisplay::repaintAll() {
  measure();
  paint();
}

bool TerminalDisplay::screenShown() const { return largeEnough(size_); }

TerminalHooks TerminalDisplay::hooks() {
  return TerminalHooks{
      [this](TerminalEvent event) { handle(event); }, [this] { keyboardProtocolAnswered(); },
      [this](int style) { cursorStyleAnswered(style); }, [this] { return screenShown(); },
      [this](const ControlString& answer) {
        if (answer.kind == ControlStringKind::Dcs) terminalStringAnswered('P', answer.payload);
        if (answer.kind == ControlStringKind::Osc) terminalStringAnswered(']', answer.payload);
      }};
}

void TerminalDisplay::present(const ScreenImage& image) {
  last_ = image;
  awaitAnswers();
  if (phase_ == TerminalPhase::Held) paint();
}

// Once, before the first frame. What the key source does meanwhile (a
// resize measured, an answer taken) paints nothing until the wait is over.
void TerminalDisplay::awaitAnswers() {
  if (!answersAwaited_ || !answerWait_ || phase_ != TerminalPhase::Held) return;
  answersAwaited_ = false;
  waitingForAnswers_ = true;
  try {
    answerWait_(WaitClock::now() + kAnswerWait);
  } catch (...) {
    waitingForAnswers_ = false;
    throw;
  }
  waitingForAnswers_ = false;
}

// The undo of a cursor style is in place before the style is sent.
void TerminalDisplay::paint() {
  if (!last_ || waitingForAnswers_) return;
  if (!largeEnough(size_)) {
    showTooSmall();
    return;
  }
  keepOwnCursorShape();
  render_.cursorStyles = !ownCursorShape().empty();
  const int styleShown = view_.cursorStyle;
  const int firstRow = firstShownRow(*last_, size_.rows);
  const int scrollBy = view_.contentKnown ? firstRow - shownFirstRow_ : 0;
  shownFirstRow_ = firstRow;
  const ScreenImage* shown = &*last_;
  if (firstRow != 1) {
    if (!shiftedImage_) shiftedImage_.emplace();
    putShownFrom(*last_, firstRow, *shiftedImage_);
    shown = &*shiftedImage_;
  }
  std::string bytes = renderFrame(view_, *shown, render_, scrollBy);
  if (view_.cursorStyle != styleShown) ownShapeShown_ = false;
  keepCursorShapeUndo();
  if (bellPending_) {
    bytes += '\a';
    bellPending_ = false;
  }
  send(bytes);
}

void TerminalDisplay::showTooSmall() {
  const int style = view_.cursorStyle;
  forgetShown(view_);
  view_.cursorStyle = style;
  send(std::string(kFrameBegin) + "\x1b[0m\x1b[H\x1b[2J" + tooSmallMessage(size_) +
       std::string(kFrameEnd));
}

// The screen's start-up cursor shape is the one the terminal had when the
// program started: the terminal is given its own style back instead of the
// style of that shape. The end, which shows that shape, so leaves nothing
// to undo: one cursor style at most goes out at the end.
void TerminalDisplay::keepOwnCursorShape() {
  const DisplayCursor& cursor = last_->cursor;
  if (!cursor.visible || cursor.startLine != kStartupStartLine ||
      cursor.stopLine != kStartupStopLine)
    return;
  if (!ownShapeShown_) send(ownCursorShape());
  ownShapeShown_ = true;
  view_.cursorStyle = cursorStyleFor(kStartupStartLine, kStartupStopLine);
}

// The style the terminal told, else the entry's reset; empty: neither.
const std::string& TerminalDisplay::ownCursorShape() const {
  return toldCursorShape_.empty() ? options_.cursorStyleReset : toldCursorShape_;
}

void TerminalDisplay::keepCursorShapeUndo() {
  std::string undo = ownShapeShown_ ? std::string() : ownCursorShape();
  if (undo == cursorUndo_ || phase_ != TerminalPhase::Held) return;
  undo_.replaceBytes(cursorShapeUndo_, undo);
  cursorUndo_ = std::move(undo);
}

void TerminalDisplay::send(const std::string& bytes) {
  if (!bytes.empty()) writeAll(fd_, bytes);
}

void TerminalDisplay::restore() { handle(TerminalEvent::End); }

void TerminalDisplay::keyboardProtocolAnswered() {
  if (keyboardProtocol_ || phase_ != TerminalPhase::Held) return;
  keyboardProtocol_ = true;
  send(std::string(kKeyboardProtocolPush));
  undo_.pushBytes(std::string(kKeyboardProtocolPop));
}

void TerminalDisplay::cursorStyleAnswered(int style) {
  if (style < 0 || style > 99) return;
  toldCursorShape_ = "\x1b[" + std::to_string(style) + " q";
  keepCursorShapeUndo();
}

void TerminalDisplay::terminalStringAnswered(char introducer, std::string_view payload) {
  const auto answer = readTerminalAnswer(introducer, payload);
  if (!answer) return;
  if (answer->kind == TerminalAnswer::Kind::CursorStyle) {
    cursorStyleAnswered(answer->number);
    return;
  }
  const auto mode = colourModeProvedBy(*answer);
  if (mode && *mode > render_.colours) coloursProved(*mode);
}

// A screen already painted is painted again whole in the better colours.
void TerminalDisplay::coloursProved(ColourMode mode) {
  render_.colours = mode;
  if (phase_ != TerminalPhase::Held || !view_.contentKnown) return;
  const int style = view_.cursorStyle;
  forgetShown(view_);
  view_.cursorStyle = style;
  paint();
}

}  // namespace quobex
