/*
 * Takes a terminal into raw mode, draws frames on it and gives it back. take() saves the modes and
 * records its changes in undo_, while present() keeps the newest image and paint() turns its
 * difference from view_ into bytes. suspend() and restore() both run the undos, but only restore()
 * rules out a later resume(). An image presented while the terminal is given back waits in last_,
 * since painting there depends on taken_.
 */
#include "platform/terminal_display.h"

#include <termios.h>

#include <cerrno>

#include <string>

#include "console/failure.h"
#include "platform/write_all.h"

namespace quobex {

namespace {

constexpr std::string_view kKeyboardProtocolQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kKeyboardProtocolPush = "\x1b[>1u";
constexpr std::string_view kKeyboardProtocolPop = "\x1b[<u";

termios rawModes(termios modes, bool keepSignalKeys) {
  // Without ICRNL a carriage return arrives unchanged, and without IXON CTRL+S and CTRL+Q arrive
  // as keys.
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
  while (::tcgetattr(fd, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool setModes(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSADRAIN, &modes) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A terminal that does not tell its size (0 x 0) is taken to be large enough.
bool largeEnough(TerminalSize size) {
  if (size.columns == 0 || size.rows == 0) return true;
  return size.columns >= kScreenColumns && size.rows >= kScreenRows;
}

}  // namespace

// OPOST is off while this is shown, so the line break needs its own carriage return.
std::string tooSmallMessage(TerminalSize size) {
  return "QUOBEX needs a terminal of at least 80 columns and 25 rows.\r\nThis one has " +
         std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
         " rows: please make it larger.";
}

TerminalDisplay::TerminalDisplay(int fd, const TerminalDisplayOptions& options)
    : fd_(fd), options_(options), undo_(fd), render_(options.render) {
  take();
}

TerminalDisplay::~TerminalDisplay() { restore(); }

void TerminalDisplay::take() {
  termios saved{};
  if (!getModes(fd_, saved)) raiseStartupFailure("Error during run-time initialization");
  // Recorded before the modes change, so a failure or crash in between can still put them back; as
  // the oldest entry it is undone last.
  undo_.pushModes(saved);
  const termios raw = rawModes(saved, options_.keepSignalKeys);
  if (!setModes(fd_, raw)) {
    undo_.runAll();
    raiseStartupFailure("Error during run-time initialization");
  }
  taken_ = true;
  // Running the undos emptied the list, so these changes must be recorded anew after each take.
  penRecorded_ = shapeRecorded_ = visibilityRecorded_ = false;
  if (!queried_ && options_.askKeyboardProtocol) {
    send(std::string(kKeyboardProtocolQuery));
    queried_ = true;
  }
  // True here only on a later take: the undos popped the protocol, so it is pushed again without
  // asking.
  if (keyboardProtocol_) {
    send(std::string(kKeyboardProtocolPush));
    undo_.pushBytes(std::string(kKeyboardProtocolPop));
  }
  measureSize();
  view_ = TerminalView{};
}

void TerminalDisplay::measureSize() {
  size_ = terminalSize(fd_);
  render_.columns = size_.columns;
  render_.rows = size_.rows;
}

void TerminalDisplay::present(const ScreenImage& image) {
  last_ = image;
  if (taken_) paint();
}

void TerminalDisplay::paint() {
  if (!last_) return;
  if (!largeEnough(size_)) {
    showTooSmall();
    return;
  }
  std::string bytes = renderFrame(view_, *last_, render_);
  // When the terminal is too small, paint() has returned by now and the bell stays pending until a
  // frame is drawn.
  if (bellPending_) {
    bytes += '\a';
    bellPending_ = false;
  }
  // Comes before send(), so the undo is already in the crash copy when the bytes go out.
  recordRendererChanges();
  send(bytes);
}

void TerminalDisplay::showTooSmall() {
  // Clearing the screen leaves the cursor's shape as it is, so only that part of the view stays
  // known.
  const int style = view_.cursorStyle;
  view_ = TerminalView{};
  view_.cursorStyle = style;
  send(std::string(kFrameBegin) + "\x1b[0m\x1b[H\x1b[2J" + tooSmallMessage(size_) +
       std::string(kFrameEnd));
  if (!penRecorded_) {
    undo_.pushBytes("\x1b[0m");
    penRecorded_ = true;
  }
}

// The renderer may have changed the pen, the cursor's shape and its
// visibility: each gets its undo once.
void TerminalDisplay::recordRendererChanges() {
  if (!penRecorded_ && view_.pen >= 0) {
    undo_.pushBytes("\x1b[0m");
    penRecorded_ = true;
  }
  if (!shapeRecorded_ && view_.cursorStyle >= 0) {
    undo_.pushBytes("\x1b[0 q");
    shapeRecorded_ = true;
  }
  if (!visibilityRecorded_ && view_.cursorVisible == 0) {
    undo_.pushBytes("\x1b[?25h");
    visibilityRecorded_ = true;
  }
}

void TerminalDisplay::send(const std::string& bytes) {
  if (!bytes.empty()) writeAll(fd_, bytes);
}

void TerminalDisplay::restore() {
  // Set even when the terminal is already given back, so a resume() after the end cannot take it
  // again.
  ended_ = true;
  if (!taken_) return;
  taken_ = false;
  undo_.runAll();
}

void TerminalDisplay::resized() {
  if (!taken_) return;
  measureSize();
  const int style = view_.cursorStyle;
  view_ = TerminalView{};
  view_.cursorStyle = style;
  paint();
}

void TerminalDisplay::suspend() {
  if (!taken_) return;
  taken_ = false;
  undo_.runAll();
}

void TerminalDisplay::resume() {
  if (ended_) return;
  if (!taken_) {
    try {
      take();
    } catch (const ProgramEnd&) {
      return;  // the terminal refuses its modes: draw what can be drawn
    }
  } else {
    resized();
    return;
  }
  paint();
}

void TerminalDisplay::keyboardProtocolAnswered() {
  // One push goes out for the one pop recorded, however many answers come; an answer during a
  // suspension is dropped.
  if (keyboardProtocol_ || !taken_) return;
  keyboardProtocol_ = true;
  send(std::string(kKeyboardProtocolPush));
  undo_.pushBytes(std::string(kKeyboardProtocolPop));
}

}  // namespace quobex
