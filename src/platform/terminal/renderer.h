// Turns the 80 x 25 screen image into the bytes that bring a terminal from
// what it shows to the image: only the cells that differ, the colour pen
// carried from cell to cell, short cursor moves, and nothing ever painted
// outside the top left 80 x 25 cells of a larger window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_image.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/glyph_encoding.h"

namespace quobex {

struct RenderOptions {
  GlyphEncoding glyphs;  // how each glyph is written: UTF-8 unless told
  ColourMode colours = ColourMode::Ansi16;
  // The terminal erases in the pen's background colour (terminfo bce).
  // Without it erased cells take the terminal's default colours, so blanks
  // in colour are written as spaces.
  bool backgroundColourErase = false;
  // Writing the last column leaves the cursor there until the next glyph,
  // which goes to column 1 of the next row (terminfo am and xenl).
  bool autoWrap = false;
  // The terminal's size; 0 when it does not tell. A terminal of fewer than
  // 25 rows shows that many rows of the image, from the top; nothing is
  // written below them. Only a terminal exactly 80 columns wide may be erased
  // to the end of a row, and only one that ends where the rows shown end
  // (80 x 25, or 80 x 24 showing 24 rows) erased to its end or cleared as a
  // whole in colour.
  int columns = 0;
  int rows = 0;
  // The cursor's style is set (DECSCUSR): off where the program could not
  // give the terminal its own style back.
  bool cursorStyles = true;
  // The terminal moves to a column by CSI column G (terminfo hpa).
  bool columnAddress = false;
};

// What the terminal shows, as far as the renderer knows. A fresh view knows
// nothing: the next frame draws everything.
struct TerminalShown {
  ScreenImage image;
  bool contentKnown = false;
  int pen = -1;              // attribute of the terminal's pen; -1 unknown
  int cursorStyle = -1;      // cursor style last sent; -1 none yet
  int cursorVisible = -1;    // -1 unknown, 0 hidden, 1 shown
  int row = 0;               // terminal cursor; 0 unknown
  int column = 0;            // 81 just right of the image in a wider terminal
  bool wrapPending = false;  // at column 80, the next glyph wraps
  int unknownRow = 0;        // a row scrolled in, whose cells are not known; 0 none
};

// What the renderer works out for each cell while it draws a frame; filled
// again for every frame.
struct FrameScratch {
  static constexpr int kCells = kScreenColumns * kScreenRows;
  std::array<bool, kCells> stale{};  // what the terminal shows there is not known
  // The attribute of the first changed glyph from the cell on; -1 none.
  std::array<std::int16_t, kCells> nextGlyph{};
  // The look of the blanks from the cell to the end of the screen where they
  // are all steady blanks of one look; -1 otherwise.
  std::array<std::int16_t, kCells> uniformTail{};
};

// A terminal as the renderer keeps it: what it shows, and the scratch of the
// frames drawn on it, kept between them so that a frame takes neither a
// large stack nor the heap.
struct TerminalView : TerminalShown {
  FrameScratch scratch;
};

// Forgets what the terminal shows: the next frame draws everything.
inline void forgetShown(TerminalView& view) { static_cast<TerminalShown&>(view) = TerminalShown{}; }

// The bytes for one frame (empty when the terminal already shows the image);
// the view is updated to what the terminal shows afterwards. `scrollBy` 1
// (-1): the image is mostly the last one moved up (down) a row, as when a
// terminal of 24 rows starts (stops) showing row 25; where the terminal is
// exactly as wide as the image and as tall as the rows shown, what it shows
// is scrolled so, and only the row that comes in and the changes are drawn.
std::string renderFrame(TerminalView& view, const ScreenImage& image, const RenderOptions& options,
                        int scrollBy = 0);

// Whether the terminal named `term`, whose entry says `entryHasBce`, erases
// in the pen's background as far as the renderer may count on it. GNU screen
// with "defbce on" (its -bce entries) sends the cells it erased with ECH to
// the outer terminal as line-drawing characters (dotted boxes in many
// fonts): there blanks are written, as under its other entries.
bool backgroundColourEraseUsable(std::string_view term, bool entryHasBce);

// The cursor style (DECSCUSR) for a shape given as start and stop scan lines:
// a tall block is a block, a thin line at the bottom an underline, and a
// partial block such as the insert shape a bar.
int cursorStyleFor(int startLine, int stopLine);

// Synchronized output: the terminal shows a frame between these marks at
// once. Only frames that may reach the terminal in parts carry them.
inline constexpr std::string_view kFrameBegin = "\x1b[?2026h";
inline constexpr std::string_view kFrameEnd = "\x1b[?2026l";

}  // namespace quobex
