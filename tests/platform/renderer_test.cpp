// The renderer against a real terminal emulator: its bytes fed to libvterm
// must leave exactly the image's glyphs, colours, blink and cursor.
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/text_screen.h"
#include "platform/cp437.h"
#include "support/vterm_screen.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// Feeds the output of renderFrame to a terminal emulator and compares the resulting screen, cell
// by cell, with the image that was asked for. The TerminalView carries what the renderer knows of
// the terminal from one frame to the next. A test that compares screens therefore pairs one view
// with one emulator and feeds it the frames in order, because a skipped frame would leave the two
// apart. The larger tests repeat this for the option sets of allOptions.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed by the PC colour number, as 0xRRGGBB. Entry 6 is brown, 0xAA5500, and breaks the pattern
// of the other dark colours, so the values cannot simply be computed from the colour bits.
constexpr unsigned kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Decodes a single glyph of one to three UTF-8 bytes; any other length is treated as three. The
// bytes E2 95 90 give 0x2000 | 0x540 | 0x10 = 0x2550, the double horizontal line.
char32_t codePointOf(std::string_view utf8) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(utf8[i] & 0xFF); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// The kind of colour must match the mode as well as its value: an indexed colour fails in true
// colour mode, and an RGB colour fails in indexed mode, even if both would look the same.
bool colourIs(const VTermColor& colour, int pcColour, bool trueColour) {
  if (trueColour) {
    if (!VTERM_COLOR_IS_RGB(&colour)) return false;
    const unsigned rgb = (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
    return rgb == kPalette[pcColour];
  }
  // PC colours keep blue in bit 0 and red in bit 2, ANSI colours the other way round, so the low
  // three bits go through the table while the intensity bit stays at 8. PC colour 9, bright blue,
  // becomes 4 + 8 = 12.
  return VTERM_COLOR_IS_INDEXED(&colour) &&
         colour.indexed.idx == kAnsiOfPc[pcColour & 7] + (pcColour & 8);
}

// The cursor styles come in pairs, one blinking and one steady, so both numbers of a pair map to
// the same shape. Whether the cursor blinks is not compared.
int shapeOfStyle(int style) {
  if (style <= 2) return VTERM_PROP_CURSORSHAPE_BLOCK;
  if (style <= 4) return VTERM_PROP_CURSORSHAPE_UNDERLINE;
  return VTERM_PROP_CURSORSHAPE_BAR_LEFT;
}

// What shows must be the image: the glyph and background of every cell, and
// the foreground and blink where there is a glyph to see.
void expectShows(const Emulator& emulator, const ScreenImage& image, const RenderOptions& options,
                 const std::string& what) {
  // Both loops stop after five wrong cells, so that one bad frame does not bury the log under a
  // failure for nearly every cell.
  int faults = 0;
  for (int row = 1; row <= kScreenRows && faults < 5; ++row) {
    for (int column = 1; column <= kScreenColumns && faults < 5; ++column) {
      const Cell& want = image.at(row, column);
      const VTermScreenCell got = emulator.cell(row, column);
      const char32_t glyph = options.utf8
                                 ? codePointOf(cp437Glyph(want.character))
                                 : static_cast<char32_t>(cp437AsciiStandIn(want.character));
      // The emulator gives character 0 for a cell that holds no text, such as an erased one. On
      // the screen that is a space, so it must pass for one.
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      const bool blank = glyph == U' ';
      // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink
      // in bit 7: 0x4E is colour 14 on colour 4 without blink, 0xCE the same with blink.
      const bool right = shown == glyph &&
                         colourIs(got.bg, (want.attribute >> 4) & 7, options.trueColour) &&
                         (blank || (colourIs(got.fg, want.attribute & 15, options.trueColour) &&
                                    got.attrs.blink == ((want.attribute & 0x80) != 0)));
      if (!right) {
        ADD_FAILURE() << what << ": cell " << row << "," << column << " char "
                      << int(want.character) << " attribute " << int(want.attribute);
        ++faults;
      }
    }
  }
  const DisplayCursor& cursor = image.cursor;
  EXPECT_EQ(emulator.cursorVisible(), cursor.visible) << what;
  // Place and shape are compared only for a visible cursor, which leaves the renderer free to let
  // a hidden one stand anywhere. The image counts rows and columns from 1, the emulator from 0.
  if (cursor.visible) {
    EXPECT_EQ(emulator.cursor().row, cursor.row - 1) << what;
    EXPECT_EQ(emulator.cursor().col, cursor.column - 1) << what;
    EXPECT_EQ(emulator.cursorShape(),
              shapeOfStyle(cursorStyleFor(cursor.startLine, cursor.stopLine)))
        << what;
  }
}

// Builds all 2 x 2 x 2 x 2 = 16 option sets. The four flags are passed by position, so their order
// here must follow the fields of RenderOptions; a swap would still compile.
std::vector<RenderOptions> allOptions() {
  std::vector<RenderOptions> options;
  for (const bool utf8 : {true, false}) {
    for (const bool trueColour : {false, true}) {
      for (const bool exact : {true, false}) {
        for (const bool toRowEnd : {false, true})
          options.push_back(RenderOptions{utf8, trueColour, exact, toRowEnd});
      }
    }
  }
  return options;
}

std::string describe(const RenderOptions& options) {
  return std::string(options.utf8 ? "utf8" : "ascii") + (options.trueColour ? " truecolour" : "") +
         (options.exactSize ? " exact" : "") + (options.erasesToRowEnd ? " row-end erase" : "");
}

// The program's own start screen, drawn through the text screen.
ScreenImage formScreen() {
  MemoryDisplay display;
  TextScreen screen(display);
  screen.setColours(0, 7);
  screen.clearScreen();
  screen.placeCursor(2, 20, 0);
  screen.writeLine(std::string(15, ' ') + "QUOBEX" + std::string(24, ' '));
  screen.setColours(9, 7);
  screen.placeCursor(3, 20, 0);
  screen.writeLine(std::string(16, ' ') + "from" + std::string(25, ' '));
  screen.setColours(7, 8);
  screen.placeCursor(4, 19, 0);
  screen.writeLine(std::string(15, ' ') + "BRENDAVIK" + std::string(15, ' '));
  screen.setColours(15, 1, 4);
  screen.setColours(14);
  screen.placeCursor(11, 3, 1, 1, 12);
  // One blank, 73 line characters and one blank make 75 cells, from column 3 to column 77, the
  // same width as the rows drawn below.
  screen.writeLine(" " + std::string(73, static_cast<char>(205)) + " ");
  for (int row = 12; row <= 20; ++row) {
    screen.placeCursor(row, 3, 0);
    screen.writeLine(std::string(75, ' '));
  }
  screen.placeCursor(12, 20, 1, 1, 12);
  screen.writeText("Users");
  screen.placeCursor(12, 50);
  screen.writeText("[   8 ]");
  screen.setColours(31, 6);
  screen.placeCursor(22, 20);
  screen.writeText("     RAM required =  0.764 MegaBytes       ");
  screen.placeCursor(12, 52);
  screen.present();
  return display.shown();
}

ScreenImage everyCodeAndAttribute() {
  ScreenImage image;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    // As 7 is odd, any 256 cells in a row that share i / 256 take every attribute once, and i /
    // 256 shifts the pairing in the next block. Code 65 gets attribute 199 in cell 65, but 200 in
    // cell 321.
    image.cells[i] = Cell{static_cast<std::uint8_t>(i & 0xFF),
                          static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF)};
  }
  image.cursor = DisplayCursor{25, 80, true, 4, 12};
  return image;
}

TEST(RendererTest, WholeScreensShowExactly) {
  for (const RenderOptions& options : allOptions()) {
    for (const ScreenImage& image : {ScreenImage{}, formScreen(), everyCodeAndAttribute()}) {
      // A new emulator and a new view for each image make every frame a first frame, with nothing
      // left over from the image before.
      Emulator emulator;
      TerminalView view;
      emulator.feed(renderFrame(view, image, options));
      expectShows(emulator, image, options, describe(options));
    }
  }
}

// Random changes of the kinds the program makes: single cells, runs of text,
// rows cleared in a colour, the cursor moved, hidden, reshaped.
void changeRandomly(ScreenImage& image, std::mt19937& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const int row = pick(1, kScreenRows);
  const int column = pick(1, kScreenColumns);
  const auto attribute = static_cast<std::uint8_t>(pick(0, 255));
  switch (pick(0, 4)) {
    case 0:
      image.at(row, column) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attribute};
      break;
    case 1:
      for (int c = column; c <= std::min(kScreenColumns, column + pick(1, 30)); ++c) {
        image.at(row, c) = Cell{static_cast<std::uint8_t>(pick(32, 126)), attribute};
      }
      break;
    case 2:
      for (int c = column; c <= kScreenColumns; ++c) image.at(row, c) = Cell{' ', attribute};
      break;
    case 3:
      for (Cell& cell : image.cells) cell = Cell{' ', attribute};
      break;
    default:
      // The picks in a braced list are evaluated from left to right, so the random sequence stays
      // reproducible. The two lines are picked independently, so the start may lie below the stop.
      image.cursor = DisplayCursor{row, column, pick(0, 1) == 1, pick(0, 12), pick(0, 12)};
      break;
  }
}

TEST(RendererTest, SequencesOfChangesShowExactly) {
  for (const RenderOptions& options : allOptions()) {
    // The fixed seed is set anew for each option set, so all sets start from the same random
    // sequence and a failing step can be repeated.
    std::mt19937 random(20261223);
    Emulator emulator;
    TerminalView view;
    ScreenImage image = formScreen();
    emulator.feed(renderFrame(view, image, options));
    for (int step = 0; step < 300; ++step) {
      const int changes = std::uniform_int_distribution<int>(1, 4)(random);
      for (int i = 0; i < changes; ++i) changeRandomly(image, random);
      // The view and the emulator live through all 300 steps, so a wrong belief of the view about
      // the terminal can still come to light in a later frame.
      emulator.feed(renderFrame(view, image, options));
      expectShows(emulator, image, options, describe(options) + " step " + std::to_string(step));
      // Later steps build on the same screen and would mostly repeat the first fault, so the test
      // ends here.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(RendererTest, AnUnchangedScreenSendsNothingAndACursorMoveOnlyTheCursor) {
  const RenderOptions options{true, false, true};
  TerminalView view;
  const ScreenImage image = formScreen();
  // Called for its effect on the view alone: afterwards the view counts the form as shown.
  renderFrame(view, image, options);
  EXPECT_EQ(renderFrame(view, image, options), "");
  ScreenImage moved = image;
  moved.cursor.row = 13;
  // The form leaves the cursor at row 12, column 52, so row 13 is one step down in the same
  // column, and that short move must be the whole output.
  EXPECT_EQ(renderFrame(view, moved, options), "\x1b[B");
}

// As in the program: the form, then the help box drawn over it in yellow on
// red, then one step of the users value in yellow on blue.
TEST(RendererTest, OneChangedDigitCostsAFewBytes) {
  const RenderOptions options{true, false, true};
  TerminalView view;
  Emulator emulator;
  ScreenImage image = formScreen();
  emulator.feed(renderFrame(view, image, options));
  for (int column = 19; column <= 58; ++column) image.at(5, column) = Cell{'.', 0x4E};
  emulator.feed(renderFrame(view, image, options));
  // The text "[   8 ]" starts at column 50, which puts its digit at column 54.
  image.at(12, 54).character = '9';
  const std::string frame = renderFrame(view, image, options);
  EXPECT_LT(frame.size(), 20u) << ::testing::PrintToString(frame);
  emulator.feed(frame);
  expectShows(emulator, image, options, "digit");
}

// A long text wiped from the middle of a row to its end: one erase where the
// terminal keeps erased cells, the last column written where it may not.
TEST(RendererTest, BlanksThroughTheLastColumnAreErasedToTheRowEnd) {
  for (const bool toRowEnd : {true, false}) {
    const RenderOptions options{true, false, true, toRowEnd};
    TerminalView view;
    Emulator emulator;
    ScreenImage image = formScreen();
    for (int column = 58; column <= 80; ++column) image.at(7, column) = Cell{'a', 0x70};
    emulator.feed(renderFrame(view, image, options));
    for (int column = 58; column <= 80; ++column) image.at(7, column) = Cell{' ', 0x70};
    const std::string frame = renderFrame(view, image, options);
    // The comparison works both ways: the erase sequence must be there when the option is on and
    // must be absent when it is off.
    EXPECT_EQ(frame.find("\x1b[K") != std::string::npos, toRowEnd)
        << ::testing::PrintToString(frame);
    emulator.feed(frame);
    expectShows(emulator, image, options, toRowEnd ? "erase to row end" : "last column written");
  }
}

TEST(RendererTest, FramesAreClosedAndLargeOnesSynchronized) {
  TerminalView view;
  const std::string first = renderFrame(view, formScreen(), RenderOptions{});
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test. The next check likewise wants the end mark to be the last thing in the frame.
  EXPECT_EQ(first.rfind(kFrameBegin, 0), 0u);
  EXPECT_EQ(first.size() - first.rfind(kFrameEnd), kFrameEnd.size());
  EXPECT_LT(first.size(), 1600u);
}

TEST(RendererTest, AsciiFramesHoldNoByteAbove127) {
  TerminalView view;
  const std::string frame =
      renderFrame(view, everyCodeAndAttribute(), RenderOptions{false, false, true});
  for (const char byte : frame) EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
  EXPECT_EQ(cp437AsciiStandIn(205), '=');
}

TEST(RendererTest, CursorShapesMapOntoBlockUnderlineAndBar) {
  EXPECT_EQ(cursorStyleFor(1, 12), 1);  // the program's tall block
  EXPECT_EQ(cursorStyleFor(0, 7), 1);
  EXPECT_EQ(cursorStyleFor(7, 7), 3);  // the start-up shape
  EXPECT_EQ(cursorStyleFor(6, 7), 3);
  EXPECT_EQ(cursorStyleFor(4, 12), 5);  // the insert shape
}

}  // namespace
}  // namespace quobex
