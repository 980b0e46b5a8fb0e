/*
 * Replays a step's bytes in a fresh libvterm emulator and compares what it then shows with the
 * wanted screen. Cells, pen and cursor place are read from the emulator at the end, while cursor
 * visibility and shape come in through a callback as the bytes are parsed. The emulator's colours
 * are turned into the codes of ShownCell first, so that they compare as plain integers.
 */
#include "bench/floor_check.h"

#include <vterm.h>

namespace bench {

namespace {

struct Shown {
  bool cursorVisible = true;
  int cursorShape = 0;
};

int setProperty(VTermProp property, VTermValue* value, void* user) {
  auto* shown = static_cast<Shown*>(user);
  if (property == VTERM_PROP_CURSORVISIBLE) shown->cursorVisible = value->boolean != 0;
  if (property == VTERM_PROP_CURSORSHAPE) shown->cursorShape = value->number;
  return 1;
}

// The 0x1000000 offset keeps 24-bit colours clear of the indexed ones: RGB 0, 0, 5 becomes
// 0x1000005, not index 5.
int colourCode(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return 0x1000000 + (colour.rgb.red << 16) + (colour.rgb.green << 8) + colour.rgb.blue;
}

bool blank(char32_t glyph) { return glyph == U' ' || glyph == 0; }

}  // namespace

bool floorHolds(std::string_view history, std::string_view plan, const ShownScreen& after,
                int columns, int rows) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  Shown shown;
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &setProperty;
  vterm_screen_set_callbacks(screen, &callbacks, &shown);
  // The callbacks are in place by now, so the cursor properties the reset itself sets reach
  // `shown` too.
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, history.data(), history.size());
  // Goes into the same emulator, since the plan builds on the screen, pen and cursor the history
  // leaves.
  vterm_input_write(vt, plan.data(), plan.size());
  bool holds = shown.cursorVisible == after.cursorVisible && shown.cursorShape == after.cursorShape;
  for (int row = 0; row < 25 && holds; ++row) {
    for (int column = 0; column < 80 && holds; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      const ShownCell& want = after.at(row + 1, column + 1);
      const char32_t glyph = cell.chars[0];
      const int background = colourCode(cell.bg, false);
      // The foreground is left out here: a space shows none of it, so a red blank equals a green
      // one on the same background.
      if (blank(glyph) && blank(want.glyph)) {
        holds = background == want.background && (cell.attrs.blink != 0) == want.blink;
      } else {
        holds = glyph == want.glyph && background == want.background &&
                colourCode(cell.fg, true) == want.foreground &&
                (cell.attrs.blink != 0) == want.blink;
      }
    }
  }
  const VTermState* state = vterm_obtain_state(vt);
  VTermValue value{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  holds = holds && colourCode(value.color, true) == after.pen.foreground;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  holds = holds && colourCode(value.color, false) == after.pen.background;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  holds = holds && (value.boolean != 0) == after.pen.blink;
  VTermPos cursor{};
  vterm_state_get_cursorpos(state, &cursor);
  if (after.cursorVisible) {
    // libvterm counts from 0, ShownScreen from 1: row 24 there is cursorRow 25.
    holds = holds && cursor.row + 1 == after.cursorRow && cursor.col + 1 == after.cursorColumn;
  }
  vterm_free(vt);
  return holds;
}

}  // namespace bench
