// The renderer against a real terminal emulator: its bytes fed to libvterm
// must leave exactly the image's glyphs, colours, blink and cursor in the top
// left 80 x 25 cells, and every cell outside them as it was, at any window
// size, with and without background-colour erase.
#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/failure.h"
#include "console/text_screen.h"
#include "platform/system/cp437.h"
#include "support/line_test_keys.h"
#include "support/screen_text.h"
#include "support/vterm_screen.h"

namespace quobex {
namespace {

using namespace testing;  // the test support

// The PC text colours by their definition, and the ANSI colour each is sent
// as where a terminal has nothing better (brown comes out as yellow, the
// bright colours as the bright ANSI ones). A brown background is red there:
// bright white is unreadable on most terminals' yellow.
struct PcColour {
  const char* name;
  unsigned rgb;
  int ansi;
};
constexpr PcColour kPcColours[16] = {{"black", 0x000000, 0},        {"blue", 0x0000AA, 4},
                                     {"green", 0x00AA00, 2},        {"cyan", 0x00AAAA, 6},
                                     {"red", 0xAA0000, 1},          {"magenta", 0xAA00AA, 5},
                                     {"brown", 0xAA5500, 3},        {"white", 0xAAAAAA, 7},
                                     {"grey", 0x555555, 8},         {"light blue", 0x5555FF, 12},
                                     {"light green", 0x55FF55, 10}, {"light cyan", 0x55FFFF, 14},
                                     {"light red", 0xFF5555, 9},    {"light magenta", 0xFF55FF, 13},
                                     {"yellow", 0xFFFF55, 11},      {"bright white", 0xFFFFFF, 15}};

// Entries 16 to 255 of the 256-colour palette as terminals define them: a
// cube of levels 0, 95, 135, 175, 215, 255, then 24 greys from 8 by 10.
unsigned paletteRgb(int index) {
  if (index >= 232) return 0x010101u * static_cast<unsigned>(8 + 10 * (index - 232));
  const auto level = [](int k) { return static_cast<unsigned>(k == 0 ? 0 : 55 + 40 * k); };
  const int cube = index - 16;
  return (level(cube / 36) << 16) | (level(cube / 6 % 6) << 8) | level(cube % 6);
}

// A 256-colour entry stands for a PC colour when it is one of the entries
// terminals do not remap (16 and up) and each primary is within 16 of it.
bool closeTo(unsigned rgb, int index) {
  const unsigned shown = paletteRgb(index);
  for (int part = 0; part < 3; ++part) {
    const int got = static_cast<int>((shown >> (16 - 8 * part)) & 0xFF);
    const int want = static_cast<int>((rgb >> (16 - 8 * part)) & 0xFF);
    if (std::abs(got - want) > 16) return false;
  }
  return true;
}

constexpr int kBrown = 6, kAnsiRed = 1;

bool colourIs(const VTermColor& colour, int pc, ColourMode mode, bool background = false) {
  const PcColour& want = kPcColours[pc];
  switch (mode) {
    case ColourMode::Ansi16:
      return VTERM_COLOR_IS_INDEXED(&colour) &&
             colour.indexed.idx == (background && pc == kBrown ? kAnsiRed : want.ansi);
    case ColourMode::Indexed256:
      return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx >= 16 &&
             closeTo(want.rgb, colour.indexed.idx);
    case ColourMode::TrueColour:
      return VTERM_COLOR_IS_RGB(&colour) && ((colour.rgb.red << 16) | (colour.rgb.green << 8) |
                                             colour.rgb.blue) == static_cast<int>(want.rgb);
  }
  return false;
}

char32_t codePointOf(std::string_view utf8) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(utf8[i] & 0xFF); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

int shapeOfStyle(int style) {
  if (style <= 2) return VTERM_PROP_CURSORSHAPE_BLOCK;
  if (style <= 4) return VTERM_PROP_CURSORSHAPE_UNDERLINE;
  return VTERM_PROP_CURSORSHAPE_BAR_LEFT;
}

// A terminal as the program meets it, and the renderer told about it.
struct Terminal {
  RenderOptions render;
  EmulatorOptions terminal;
};

std::string describe(const Terminal& setup) {
  const RenderOptions& render = setup.render;
  const char* colours[] = {"16 colours", "256 colours", "24-bit"};
  return render.glyphs.name() + " " + colours[static_cast<int>(render.colours)] +
         (render.backgroundColourErase ? " bce" : " no-bce") + (render.autoWrap ? " wrap" : "") +
         (render.columnAddress ? " hpa" : "") + " " + std::to_string(setup.terminal.columns) + "x" +
         std::to_string(setup.terminal.rows) + (render.columns == 0 ? " (size untold)" : "");
}

std::vector<Terminal> allTerminals() {
  struct Size {
    int columns, rows;
    bool told;
  };
  const Size sizes[] = {{80, 25, true}, {100, 30, true}, {132, 43, true}, {80, 30, true},
                        {80, 24, true}, {100, 24, true}, {100, 30, false}};
  std::vector<Terminal> setups;
  int n = 0;
  for (const Size& size : sizes) {
    for (const ColourMode colours :
         {ColourMode::Ansi16, ColourMode::Indexed256, ColourMode::TrueColour}) {
      for (const bool bce : {true, false}) {
        for (const bool wrap : {true, false}) {
          for (const bool columnAddress : {true, false}) {
            Terminal setup;
            setup.render.glyphs = ++n % 3 != 0 ? GlyphEncoding() : GlyphEncoding::ascii();
            setup.render.colours = colours;
            setup.render.backgroundColourErase = bce;
            setup.render.autoWrap = wrap;
            setup.render.columnAddress = columnAddress;
            setup.render.columns = size.told ? size.columns : 0;
            setup.render.rows = size.told ? size.rows : 0;
            setup.terminal = EmulatorOptions{size.rows, size.columns, bce};
            setups.push_back(setup);
          }
        }
      }
    }
  }
  return setups;
}

// What shows must be the image: the glyph, background and blink of every
// cell (a terminal may show blink as a bright background), the foreground
// where there is a glyph to see, and outside the image nothing but blanks in
// the terminal's default colours. A terminal of 24 rows shows the image's
// first 24, and the cursor only there.
void expectShows(const Emulator& emulator, const ScreenImage& image, const RenderOptions& options,
                 const std::string& what) {
  int faults = 0;
  for (int row = 1; row <= emulator.rows() && faults < 5; ++row) {
    for (int column = 1; column <= emulator.columns() && faults < 5; ++column) {
      const VTermScreenCell got = emulator.cell(row, column);
      const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      if (row > kScreenRows || column > kScreenColumns) {
        if (shown != U' ' || !VTERM_COLOR_IS_DEFAULT_BG(&got.bg) ||
            !VTERM_COLOR_IS_DEFAULT_FG(&got.fg)) {
          ADD_FAILURE() << what << ": outside cell " << row << "," << column << " changed";
          ++faults;
        }
        continue;
      }
      const Cell& want = image.at(row, column);
      const char32_t glyph = options.glyphs.name() == "UTF-8"
                                 ? codePointOf(cp437Glyph(want.character))
                                 : static_cast<char32_t>(cp437AsciiStandIn(want.character));
      const bool blank = glyph == U' ';
      const ColourMode mode = options.colours;
      const bool right = shown == glyph &&
                         colourIs(got.bg, (want.attribute >> 4) & 7, mode, true) &&
                         got.attrs.blink == ((want.attribute & 0x80) != 0) &&
                         (blank || colourIs(got.fg, want.attribute & 15, mode));
      if (!right) {
        ADD_FAILURE() << what << ": cell " << row << "," << column << " char "
                      << int(want.character) << " attribute " << int(want.attribute);
        ++faults;
      }
    }
  }
  const DisplayCursor& cursor = image.cursor;
  const bool cursorShown = cursor.visible && cursor.row <= emulator.rows();
  EXPECT_EQ(emulator.cursorVisible(), cursorShown) << what;
  if (cursorShown) {
    EXPECT_EQ(emulator.cursor().row, cursor.row - 1) << what;
    EXPECT_EQ(emulator.cursor().col, cursor.column - 1) << what;
    EXPECT_EQ(emulator.cursorShape(),
              shapeOfStyle(cursorStyleFor(cursor.startLine, cursor.stopLine)))
        << what;
  }
}

// The screens the program itself shows, one per wait for a key.
class RecordingDisplay final : public Display {
 public:
  void present(const ScreenImage& image) override {
    if (frames.empty() || !(frames.back() == image)) frames.push_back(image);
  }
  void bell() override {}
  void restore() override {}
  std::vector<ScreenImage> frames;
};

// A typical run: a name, the drive size stepped, a calculation with its
// result, a question answered "n", ESCAPE to the end's blue screen.
const std::vector<ScreenImage>& programScreens() {
  static const std::vector<ScreenImage> screens = [] {
    RecordingDisplay display;
    TextScreen screen(display);
    ScriptedKeys keys;
    KeyReader reader(keys, screen);
    keys.pause();  // every key typed after the screen asked for it
    keys.add({"Acme Widgets\r", kDown, kDown, kDown, kRight, kRight, kRight, kRight, kUp, kDown,
              "\ryx\rn\x1b"});
    Services services{
        screen, reader,
        [](OutputDestination, const std::string&, const RamRequirement&, const ServerProfile&) {}};
    ProgramState state;
    try {
      runProgram(services, state);
    } catch (const ProgramEnd&) {
      screen.present();
    }
    return display.frames;
  }();
  return screens;
}

// The form with its help box, the cursor on the first value.
const ScreenImage& formScreen() {
  for (const ScreenImage& image : programScreens()) {
    if (image.at(5, 20).character == 'U' && image.cursor.visible) return image;
  }
  ADD_FAILURE() << "the program never showed its form";
  return programScreens().front();
}

TEST(RendererTest, TheProgramsScreensShowExactlyAndNothingOutsideChanges) {
  ASSERT_GT(programScreens().size(), 20u);
  for (const Terminal& setup : allTerminals()) {
    Emulator emulator(setup.terminal);
    TerminalView view;
    int step = 0;
    for (const ScreenImage& image : programScreens()) {
      emulator.feed(renderFrame(view, image, setup.render));
      expectShows(emulator, image, setup.render,
                  describe(setup) + " screen " + std::to_string(step++));
    }
    emulator.feed("\x1b[m");  // the pen given back at the end
    expectShows(emulator, programScreens().back(), setup.render, describe(setup) + " after");
    if (::testing::Test::HasFailure()) return;
  }
}

ScreenImage everyCodeAndAttribute() {
  ScreenImage image;
  for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
    image.cells[i] = Cell{static_cast<std::uint8_t>(i & 0xFF),
                          static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF)};
  }
  image.cursor = DisplayCursor{25, 80, true, 4, 12};
  return image;
}

// What a shell left on the terminal before the program: every cell written,
// in colour, the cursor on the last row.
std::string shellOutput(const EmulatorOptions& terminal) {
  std::string text = "\x1b[33;44m";
  for (int row = 1; row <= terminal.rows; ++row) {
    text += "\x1b[" + std::to_string(row) + "H" + std::string(terminal.columns - 1, 'x');
  }
  return text + "\x1b[m$ ";
}

TEST(RendererTest, WholeScreensShowExactly) {
  for (const Terminal& setup : allTerminals()) {
    for (const ScreenImage& image : {ScreenImage{}, formScreen(), everyCodeAndAttribute()}) {
      Emulator emulator(setup.terminal);
      emulator.feed(shellOutput(setup.terminal));
      TerminalView view;
      emulator.feed(renderFrame(view, image, setup.render));
      expectShows(emulator, image, setup.render, describe(setup));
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
  switch (pick(0, 5)) {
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
    case 4:  // typing across the end of a row
      for (int c = 76; c <= 80; ++c) image.at(row, c) = Cell{'w', attribute};
      if (row < kScreenRows) image.at(row + 1, 1) = Cell{'x', attribute};
      break;
    default:
      image.cursor = DisplayCursor{row, column, pick(0, 1) == 1, pick(0, 12), pick(0, 12)};
      break;
  }
}

TEST(RendererTest, SequencesOfChangesShowExactly) {
  for (const Terminal& setup : allTerminals()) {
    std::mt19937 random(20261223);
    Emulator emulator(setup.terminal);
    TerminalView view;
    ScreenImage image = formScreen();
    emulator.feed(renderFrame(view, image, setup.render));
    for (int step = 0; step < 120; ++step) {
      const int changes = std::uniform_int_distribution<int>(1, 4)(random);
      for (int i = 0; i < changes; ++i) changeRandomly(image, random);
      emulator.feed(renderFrame(view, image, setup.render));
      expectShows(emulator, image, setup.render, describe(setup) + " step " + std::to_string(step));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The rows a terminal of 24 rows shows move up a row when the key line
// comes on row 25 and down again: where the terminal is exactly 80 x 24 its
// content is scrolled and the row that comes in drawn; anywhere else the
// frame draws the moved rows; either way the rows shown are exact and
// nothing outside changes.
TEST(RendererTest, RowsMovedByAScrollShowExactly) {
  ScreenImage keyLine = formScreen();
  for (int column = 1; column <= kScreenColumns; ++column) keyLine.at(25, column) = Cell{' ', 0x43};
  for (int key = 1; key <= 9; ++key) keyLine.at(25, 1 + (key - 1) * 8).character = '0' + key;
  ScreenImage moved = keyLine;
  std::copy(&keyLine.at(2, 1), keyLine.cells.data() + keyLine.cells.size(), moved.cells.data());
  moved.cursor.row -= 1;
  for (const Terminal& setup : allTerminals()) {
    if (setup.terminal.rows != 24) continue;
    Emulator emulator(setup.terminal);
    TerminalView view;
    emulator.feed(renderFrame(view, formScreen(), setup.render));
    TerminalView unscrolled = view;
    const std::size_t drawn = renderFrame(unscrolled, moved, setup.render).size();
    const std::string up = renderFrame(view, moved, setup.render, 1);
    emulator.feed(up);
    expectShows(emulator, moved, setup.render, describe(setup) + " up");
    const std::string down = renderFrame(view, formScreen(), setup.render, -1);
    emulator.feed(down);
    expectShows(emulator, formScreen(), setup.render, describe(setup) + " down");
    if (setup.render.columns == kScreenColumns) {
      EXPECT_LT(4 * up.size(), drawn) << describe(setup) << ::testing::PrintToString(up);
      EXPECT_LT(4 * down.size(), drawn) << describe(setup) << ::testing::PrintToString(down);
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Every foreground on every background, blinking and steady.
TEST(RendererTest, EveryColourIsThePcColourOrItsNearestStandIn) {
  ScreenImage image;
  for (int i = 0; i < 256; ++i) image.cells[i] = Cell{'#', static_cast<std::uint8_t>(i)};
  for (const ColourMode mode :
       {ColourMode::Ansi16, ColourMode::Indexed256, ColourMode::TrueColour}) {
    RenderOptions options;
    options.colours = mode;
    Emulator emulator;
    TerminalView view;
    emulator.feed(renderFrame(view, image, options));
    for (int i = 0; i < 256; ++i) {
      const VTermScreenCell got = emulator.cell(1 + i / 80, 1 + i % 80);
      EXPECT_TRUE(colourIs(got.fg, i & 15, mode))
          << static_cast<int>(mode) << " foreground " << kPcColours[i & 15].name;
      EXPECT_TRUE(colourIs(got.bg, (i >> 4) & 7, mode, true))
          << static_cast<int>(mode) << " background " << kPcColours[(i >> 4) & 7].name;
      EXPECT_EQ(got.attrs.blink, (i & 0x80) != 0);
    }
  }
}

RenderOptions exactTerminal() {
  RenderOptions options;
  options.backgroundColourErase = true;
  options.autoWrap = true;
  options.columns = kScreenColumns;
  options.rows = kScreenRows;
  return options;
}

TEST(RendererTest, AnUnchangedScreenSendsNothingAndACursorMoveOnlyTheCursor) {
  const RenderOptions options = exactTerminal();
  TerminalView view;
  ScreenImage image = formScreen();
  ASSERT_TRUE(image.cursor.visible);
  renderFrame(view, image, options);
  EXPECT_EQ(renderFrame(view, image, options), "");
  image.cursor.row += 1;
  EXPECT_EQ(renderFrame(view, image, options), "\n");  // a line feed keeps the column
  image.cursor.row -= 1;
  EXPECT_EQ(renderFrame(view, image, options), "\x1bM");  // reverse index
  image.cursor.row += 3;
  EXPECT_EQ(renderFrame(view, image, options), "\n\n\n");
}

// The help box in yellow on red over the form, then one step of a value.
TEST(RendererTest, OneChangedDigitCostsAFewBytes) {
  const RenderOptions options = exactTerminal();
  TerminalView view;
  Emulator emulator;
  ScreenImage image = formScreen();
  emulator.feed(renderFrame(view, image, options));
  for (int column = 19; column <= 58; ++column) image.at(5, column) = Cell{'.', 0x4E};
  emulator.feed(renderFrame(view, image, options));
  image.at(12, 54).character = '9';
  const std::string frame = renderFrame(view, image, options);
  EXPECT_LT(frame.size(), 20u) << ::testing::PrintToString(frame);
  emulator.feed(frame);
  expectShows(emulator, image, options, "digit");
}

// A blank shows its background and its blink, never its foreground: blanks
// whose foreground changes are not sent again, blanks whose blink changes
// are, and the blink shows.
TEST(RendererTest, BlanksThatDifferOnlyInForegroundCostNothingInBlinkTheyAreSent) {
  const RenderOptions options = exactTerminal();
  TerminalView view;
  Emulator emulator;
  ScreenImage image = formScreen();
  emulator.feed(renderFrame(view, image, options));
  for (Cell& cell : image.cells) {
    if (cell.character == ' ') cell.attribute = static_cast<std::uint8_t>(cell.attribute ^ 0x0F);
  }
  EXPECT_EQ(renderFrame(view, image, options), "");
  ASSERT_EQ(image.at(22, 21).character, ' ');
  for (const char* step : {"blink on", "blink off"}) {
    for (int column = 21; column <= 24; ++column) image.at(22, column).attribute ^= 0x80;
    const std::string frame = renderFrame(view, image, options);
    EXPECT_FALSE(frame.empty()) << step;
    emulator.feed(frame);
    expectShows(emulator, image, options, step);
  }
}

bool holdsErase(const std::string& bytes, std::string_view final) {
  for (std::size_t i = bytes.find("\x1b["); i != std::string::npos;
       i = bytes.find("\x1b[", i + 1)) {
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] == ';' || std::isdigit(bytes[end]))) ++end;
    if (end < bytes.size() && final.find(bytes[end]) != std::string_view::npos) return true;
  }
  return false;
}

// A long text wiped to the end of its row: erased through the end of the row
// only where the row ends at column 80; erased with a count in a wider
// terminal; written as blanks where erases leave the default colours.
TEST(RendererTest, ErasesNeverReachPastColumn80NorLoseTheirColour) {
  struct Case {
    int columns;
    bool bce;
    std::string_view erases;  // the erases the frame may hold
    std::string_view holds;   // the one it must hold
  };
  for (const Case& c : {Case{80, true, "KX", "K"}, Case{100, true, "X", "X"},
                        Case{80, false, "", ""}, Case{132, false, "", ""}}) {
    RenderOptions options = exactTerminal();
    options.columns = c.columns;
    options.backgroundColourErase = c.bce;
    TerminalView view;
    ScreenImage image = formScreen();
    for (int column = 50; column <= 80; ++column) image.at(7, column) = Cell{'a', 0x70};
    renderFrame(view, image, options);
    for (int column = 50; column <= 80; ++column) image.at(7, column) = Cell{' ', 0x70};
    const std::string frame = renderFrame(view, image, options);
    const std::string what = std::to_string(c.columns) + (c.bce ? " bce " : " no-bce ") +
                             ::testing::PrintToString(frame);
    for (const char final : std::string_view("XKJ")) {
      const bool allowed = c.erases.find(final) != std::string_view::npos;
      if (!allowed) {
        EXPECT_FALSE(holdsErase(frame, std::string(1, final))) << what;
      }
    }
    if (!c.holds.empty()) {
      EXPECT_TRUE(holdsErase(frame, c.holds)) << what;
    }
  }
}

std::size_t countOf(const std::string& bytes, std::string_view part) {
  std::size_t count = 0;
  for (auto at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) ++count;
  return count;
}

// After a result the form comes back: the two result rows and all below
// them are the form's white. Where the screen ends at row 25 one erase to
// its end does it; in a taller window the erases stop at column 80.
TEST(RendererTest, TheRedrawAfterAResultErasesToTheScreensEndWhereItEndsThere) {
  const auto& screens = programScreens();
  std::size_t result = 0;
  while (result + 1 < screens.size() &&
         testing::rowText(screens[result], 23).find("kilobytes)") == std::string::npos) {
    ++result;
  }
  ASSERT_LT(result + 1, screens.size());
  std::size_t exactBytes = 0;
  for (const int rows : {25, 26, 30}) {
    RenderOptions options = exactTerminal();
    options.rows = rows;
    Emulator emulator(EmulatorOptions{rows, kScreenColumns, true});
    TerminalView view;
    for (std::size_t step = 0; step <= result; ++step) {
      emulator.feed(renderFrame(view, screens[step], options));
    }
    const std::string frame = renderFrame(view, screens[result + 1], options);
    emulator.feed(frame);
    expectShows(emulator, screens[result + 1], options, "redraw " + std::to_string(rows));
    EXPECT_EQ(holdsErase(frame, "J"), rows == 25) << rows << ::testing::PrintToString(frame);
    if (rows == 25) {
      exactBytes = frame.size();
    } else {
      EXPECT_LT(exactBytes, frame.size()) << rows;
    }
  }
}

// Text on a band of colour (the form's rows): the band is erased once and
// the text written over it, where that is shorter than erasing and
// skipping each gap; a gap of one blank is written as it is.
TEST(RendererTest, TextOnABandOfColourIsWrittenOverOneErase) {
  struct Case {
    const char* what;
    int first, last;                                 // the band's columns
    std::vector<std::pair<int, std::string>> texts;  // column, text
    const char* erase;                               // the one erase, or none
  };
  const Case cases[] = {
      {"a form row", 3, 77, {{20, "Users"}, {50, "[   8 ]"}}, "\x1b[75X"},
      {"two words", 19, 24, {{20, "ab"}, {23, "cd"}}, nullptr},
  };
  for (const Case& c : cases) {
    const RenderOptions options = exactTerminal();
    ScreenImage image;
    for (Cell& cell : image.cells) cell = Cell{' ', 0x70};
    TerminalView view;
    Emulator emulator;
    emulator.feed(renderFrame(view, image, options));
    for (int column = c.first; column <= c.last; ++column) image.at(12, column) = Cell{' ', 0x1E};
    for (const auto& [column, text] : c.texts) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        image.at(12, column + static_cast<int>(i)).character = static_cast<std::uint8_t>(text[i]);
      }
    }
    const std::string frame = renderFrame(view, image, options);
    emulator.feed(frame);
    expectShows(emulator, image, options, c.what);
    EXPECT_EQ(countOf(frame, "X"), c.erase ? 1u : 0u) << c.what << ::testing::PrintToString(frame);
    if (c.erase) {
      EXPECT_NE(frame.find(c.erase), std::string::npos) << c.what;
    }
  }
}

// ESCAPE leaves a screen of one colour: one erase on a terminal of exactly
// 80 x 25, blanks with a count in each row of a larger one.
TEST(RendererTest, TheEndIsOneEraseOfTheKnownScreenWhereItCannotSpill) {
  const ScreenImage& end = programScreens().back();
  const ScreenImage& before = programScreens()[programScreens().size() - 2];
  TerminalView view;
  Emulator emulator;
  emulator.feed(renderFrame(view, before, exactTerminal()));
  const std::string exact = renderFrame(view, end, exactTerminal());
  // From the top left, where the end's cursor then stands: CUP and ED 0.
  EXPECT_NE(exact.find("\x1b[H\x1b[J"), std::string::npos) << ::testing::PrintToString(exact);
  EXPECT_EQ(exact.find("\x1b[2J"), std::string::npos) << ::testing::PrintToString(exact);
  EXPECT_LT(exact.size(), 24u) << ::testing::PrintToString(exact);
  emulator.feed(exact);
  expectShows(emulator, end, exactTerminal(), "the end");

  RenderOptions wide = exactTerminal();
  wide.columns = 100;
  wide.rows = 30;
  TerminalView wideView;
  renderFrame(wideView, before, wide);
  const std::string frame = renderFrame(wideView, end, wide);
  EXPECT_FALSE(holdsErase(frame, "JK")) << ::testing::PrintToString(frame);
}

// Typing past column 80 of an exactly 80-column terminal: the terminal's own
// wrap carries the next letter to the next row, no cursor address needed.
TEST(RendererTest, TypingAcrossTheRowEndUsesTheTerminalsWrap) {
  for (const int columns : {80, 100}) {
    RenderOptions options = exactTerminal();
    options.columns = columns;
    TerminalView view;
    Emulator emulator(EmulatorOptions{25, columns, true});
    ScreenImage image = formScreen();
    image.cursor = DisplayCursor{21, 80, true, 7, 7};
    emulator.feed(renderFrame(view, image, options));
    image.at(21, 80) = Cell{'e', 0x1E};
    image.at(22, 1) = Cell{'f', 0x1E};
    image.cursor = DisplayCursor{22, 2, true, 7, 7};
    const std::string frame = renderFrame(view, image, options);
    const std::string what = std::to_string(columns) + ::testing::PrintToString(frame);
    EXPECT_EQ(frame.find('H'), std::string::npos) << what;
    // "ef" straight on, or "e", CR LF, "f" where column 81 exists.
    const std::string_view letters = columns == 80 ? "ef" : "e\r\nf";
    EXPECT_EQ(frame.substr(frame.size() - letters.size()), letters) << what;
    emulator.feed(frame);
    expectShows(emulator, image, options, "typing " + std::to_string(columns));
  }
}

TEST(RendererTest, LargeFramesAreSynchronizedAndSmallOnesSentBare) {
  const RenderOptions options = exactTerminal();
  TerminalView view;
  const std::string first = renderFrame(view, formScreen(), options);
  EXPECT_EQ(first.rfind(kFrameBegin, 0), 0u);
  EXPECT_EQ(first.size() - first.rfind(kFrameEnd), kFrameEnd.size());
  ScreenImage changed = formScreen();
  changed.at(12, 54).character = '9';
  EXPECT_EQ(renderFrame(view, changed, options).find(kFrameBegin), std::string::npos);
}

TEST(RendererTest, AsciiFramesHoldNoByteAbove127) {
  RenderOptions options = exactTerminal();
  options.glyphs = GlyphEncoding::ascii();
  TerminalView view;
  const std::string frame = renderFrame(view, everyCodeAndAttribute(), options);
  for (const char byte : frame) EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
  EXPECT_EQ(cp437AsciiStandIn(205), '=');
}

// GNU screen's -bce entries say bce, but what screen erased with ECH comes
// back as line-drawing characters: no erase is counted on there.
TEST(RendererTest, BackgroundColourEraseIsCountedOnWhereTheEntrySaysSoButUnderGnuScreen) {
  struct Case {
    const char* term;
    bool entryHasBce;
    bool usable;
  };
  const Case cases[] = {
      {"xterm-256color", true, true},
      {"tmux-256color", true, true},
      {"linux", true, true},
      {"screenplay", true, true},
      {"screen-bce", true, false},
      {"screen-256color-bce", true, false},
      {"screen.xterm-256color", true, false},
      {"screen", true, false},
      {"screen", false, false},
      {"xterm-256color", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backgroundColourEraseUsable(c.term, c.entryHasBce), c.usable) << c.term;
  }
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
