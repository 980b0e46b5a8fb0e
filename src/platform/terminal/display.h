// The text screen on a real terminal: raw mode, the image drawn at the top
// left as the difference from what the terminal shows, the cursor's shape,
// and every change given back at the end.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "console/display.h"
#include "platform/system/stop.h"
#include "platform/terminal/lifecycle.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/tty.h"
#include "platform/terminal/undo.h"

namespace quobex {

struct TerminalDisplayOptions {
  // How frames are drawn; the size is measured at every take and resize.
  RenderOptions render;
  // Leave the terminal's signal keys working: used when the keys come from
  // redirected standard input, so the keyboard can still interrupt.
  bool keepSignalKeys = false;
  // Ask whether the terminal speaks the keyboard protocol, and which cursor
  // style it shows. Only when the keys come from the terminal: an answer
  // nobody reads would reach the shell as typed text once the program ended.
  bool askTerminal = true;
  // Ask too whether the terminal has more colours than its entry tells
  // (kColourQueries): for an entry of fewer than 256.
  bool askColours = false;
  // What gives the terminal its own cursor style back where it does not tell
  // the style it has: the entry's Se, DECSCUSR's default where none is
  // given. Empty (an entry without Se): unless the terminal tells its style,
  // the program sets none, so that the one it has is never lost.
  std::string cursorStyleReset = "\x1b[0 q";
  // Keypad-transmit mode on and off (terminfo smkx and rmkx): some
  // terminals send their listed key strings only while it is on.
  std::string keypadTransmitOn;
  std::string keypadTransmitOff;
};

class TerminalDisplay final : public Display {
 public:
  // Takes the terminal (the Start event): raw mode, keypad-transmit mode, and
  // the questions to the terminal. Raises a start-up failure when the
  // terminal cannot be set up.
  TerminalDisplay(int fd, TerminalDisplayOptions options);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void present(const ScreenImage& image) override;
  void bell() override { bellPending_ = true; }
  void restore() override;

  // Carries out what the event asks for in the terminal's lifecycle (see
  // transition): Stop gives the terminal back, Continue takes it again,
  // Resize measures it and paints again, End gives it back for good.
  void handle(TerminalEvent event);
  TerminalPhase phase() const { return phase_; }
  // False while the terminal is too small (below 80 x 24) and shows the
  // message instead.
  bool screenShown() const;
  // The terminal answered the keyboard protocol query: switch on its
  // disambiguation, so that ESCAPE comes without a timeout.
  void keyboardProtocolAnswered();
  // The terminal told its cursor style (DECSCUSR): the style given back.
  void cursorStyleAnswered(int style);
  // An answer string from the terminal (see readTerminalAnswer): its cursor
  // style, or colours it proves to have, which the screen is painted in
  // from then on.
  void terminalStringAnswered(char introducer, std::string_view payload);
  // How the first frame waits, a short while at most, for the answers to the
  // start-up questions that decide how it is drawn (the colours, whether the
  // cursor style can be given back): the key source reads them.
  void useAnswerWait(std::function<void(Deadline)> wait) { answerWait_ = std::move(wait); }
  // The hooks that bring the key sources' events and answers here.
  TerminalHooks hooks();

 private:
  void take(TerminalStep step);
  bool setProgramModes();
  void switchModesOn(bool again);
  void measure();
  void repaintAll();
  void paint();
  void showTooSmall();
  void keepOwnCursorShape();
  const std::string& ownCursorShape() const;
  void keepCursorShapeUndo();
  void awaitAnswers();
  void coloursProved(ColourMode mode);
  void send(const std::string& bytes);

  int fd_;
  TerminalDisplayOptions options_;  // its render options moved to render_
  TerminalUndo undo_;
  TerminalView view_;
  RenderOptions render_;
  TerminalSize size_;
  std::optional<ScreenImage> last_;
  // The last image from the row the terminal's top row shows, where that is
  // not the first.
  std::optional<ScreenImage> shiftedImage_;
  int shownFirstRow_ = 1;  // the image's row the terminal's top row shows
  termios programModes_{};
  TerminalPhase phase_ = TerminalPhase::Waiting;
  std::string toldCursorShape_;  // from the terminal's answer
  // The terminal shows its own cursor style (none of the program's sent
  // since it was taken or since its own was sent again).
  bool ownShapeShown_ = true;
  std::size_t cursorShapeUndo_ = 0;
  std::string cursorUndo_;  // the bytes that undo entry holds
  std::function<void(Deadline)> answerWait_;
  bool answersAwaited_ = false;
  bool waitingForAnswers_ = false;
  bool bellPending_ = false;
  bool keyboardProtocol_ = false;
};

// The message a terminal below 80 x 24 shows instead of the screen, its
// words kept whole on the terminal's rows.
std::string tooSmallMessage(TerminalSize size);

}  // namespace quobex
