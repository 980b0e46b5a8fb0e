// The text screen on a real terminal: raw mode, the image drawn at the top
// left as the difference from what the terminal shows, the cursor's shape,
// and every change given back at the end.
#pragma once

#include <optional>

#include "console/display.h"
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
  TerminalDisplay(int fd, const TerminalDisplayOptions& options);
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
  void send(const std::string& bytes);

  int fd_;
  TerminalDisplayOptions options_;
  TerminalUndo undo_;
  TerminalView view_;
  RenderOptions render_;
  TerminalSize size_;
  std::optional<ScreenImage> last_;
  int shownFirstRow_ = 1;  // the image's row the terminal's top row shows
  termios programModes_{};
  TerminalPhase phase_ = TerminalPhase::Waiting;
  std::string ownCursorShape_;
  std::size_t cursorShapeUndo_ = 0;
  bool bellPending_ = false;
  bool keyboardProtocol_ = false;
};

// The message a terminal below 80 x 24 shows instead of the screen, its
// words kept whole on the terminal's rows.
std::string tooSmallMessage(TerminalSize size);

}  // namespace quobex
