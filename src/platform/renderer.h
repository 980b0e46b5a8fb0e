// Turns the 80 x 25 screen image into the bytes that bring a terminal from
// what it shows to the image: only the cells that differ, the colour pen
// carried from cell to cell, short cursor moves, one synchronized update.
#pragma once

#include <array>
#include <string>

#include "console/screen_image.h"

namespace quobex {

struct RenderOptions {
  bool utf8 = true;         // glyphs in UTF-8, else ASCII stand-ins
  bool trueColour = false;  // the PC's exact colours as 24-bit SGR
  // The terminal is exactly 80 x 25: there is nothing outside the image to
  // clear before the first frame.
  bool exactSize = false;
  // The terminal keeps the colour of cells erased through the end of a row
  // (xterm and its kin, the Linux console). Where it may not (tmux and
  // screen keep no cells there, only the row's colour), the last column is
  // always written, never erased.
  bool erasesToRowEnd = false;
};

// What the terminal shows, as far as the renderer knows. A fresh view knows
// nothing: the next frame draws everything.
struct TerminalView {
  ScreenImage image;
  bool contentKnown = false;
  int pen = -1;            // attribute of the terminal's pen; -1 unknown
  int cursorStyle = -1;    // cursor style last sent; -1 none yet
  int cursorVisible = -1;  // -1 unknown, 0 hidden, 1 shown
  int row = 0;             // terminal cursor; 0 unknown
  int column = 0;
};

// The bytes for one frame (empty when the terminal already shows the image);
// the view is updated to what the terminal shows afterwards.
std::string renderFrame(TerminalView& view, const ScreenImage& image, const RenderOptions& options);

// The cursor style (DECSCUSR) for a shape given as start and stop scan lines:
// a tall block is a block, a thin line at the bottom an underline, and a
// partial block such as the insert shape a bar.
int cursorStyleFor(int startLine, int stopLine);

// The SGR parameters that select a PC attribute from scratch.
std::string attributeParameters(int attribute, bool trueColour);

inline constexpr std::string_view kFrameBegin = "\x1b[?2026h";
inline constexpr std::string_view kFrameEnd = "\x1b[?2026l";

}  // namespace quobex
