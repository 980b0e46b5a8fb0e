// The text screen on a real terminal: raw mode, the image drawn at the top
// left as the difference from what the terminal shows, the cursor's shape,
// and every change given back at the end.
#pragma once

#include <optional>

#include "console/display.h"
#include "platform/renderer.h"
#include "platform/terminal_undo.h"
#include "platform/tty.h"

namespace quobex {

struct TerminalDisplayOptions {
  // How frames are drawn; the size is measured at every take and resize.
  RenderOptions render;
  // Leave the terminal's signal keys working: used when the keys come from
  // redirected standard input, so the keyboard can still interrupt.
  bool keepSignalKeys = false;
  // Ask whether the terminal speaks the keyboard protocol. Only when the
  // keys come from the terminal: an answer nobody reads would reach the
  // shell as typed text once the program ended.
  bool askKeyboardProtocol = true;
};

class TerminalDisplay final : public Display {
 public:
  // Takes the terminal: raw mode, and the keyboard protocol query. Raises a
  // start-up failure when the terminal cannot be set up.
  TerminalDisplay(int fd, const TerminalDisplayOptions& options);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void present(const ScreenImage& image) override;
  void bell() override { bellPending_ = true; }
  void restore() override;

  // The terminal changed its size: measure it and paint again.
  void resized();
  // Gives the terminal back for a stop of the process; resume takes it again
  // and paints everything.
  void suspend();
  void resume();
  // The terminal answered the keyboard protocol query: switch on its
  // disambiguation, so that ESCAPE comes without a timeout.
  void keyboardProtocolAnswered();

 private:
  void take();
  void measureSize();
  void paint();
  void showTooSmall();
  void recordRendererChanges();
  void send(const std::string& bytes);

  int fd_;
  TerminalDisplayOptions options_;
  TerminalUndo undo_;
  TerminalView view_;
  RenderOptions render_;
  TerminalSize size_;
  std::optional<ScreenImage> last_;
  bool bellPending_ = false;
  bool taken_ = false;
  bool ended_ = false;
  bool queried_ = false;
  bool keyboardProtocol_ = false;
  bool penRecorded_ = false;
  bool shapeRecorded_ = false;
  bool visibilityRecorded_ = false;
};

// The message a terminal below 80 x 25 shows instead of the screen.
std::string tooSmallMessage(TerminalSize size);

}  // namespace quobex
