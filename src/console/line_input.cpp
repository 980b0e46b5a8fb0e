#include "console/line_input.h"

#include "console/line_echo.h"
#include "console/line_item.h"
#include "console/line_keys.h"

namespace quobex {

namespace {

constexpr std::string_view kQuestion = "? ";
constexpr std::string_view kRedoFromStart = "Redo from start";

// Enters the typed-ahead group into the line in one step, with one screen
// update; a group that would make the line too long is refused whole with
// one bell.
void enterGroup(TextScreen& screen, EditLine& line, std::string_view group) {
  if (group.empty()) return;
  const auto change = enterCharacters(line, group);
  if (change) {
    showChange(screen, line, *change);
  } else {
    screen.soundBell();
  }
}

void enterTypedAhead(TextScreen& screen, EditLine& line) {
  const std::string group = std::move(line.typedAhead);
  line.typedAhead.clear();
  enterGroup(screen, line, group);
}

void showEdit(TextScreen& screen, const EditLine& line, const std::optional<LineChange>& change) {
  if (change) showChange(screen, line, *change);
}

void moveCursorTo(TextScreen& screen, EditLine& line, std::size_t index) {
  const std::size_t oldCursor = line.cursor;
  line.cursor = index;
  showCursorMove(screen, line, oldCursor);
}

// RIGHT moves over the character under the cursor; at the end of the line it
// types a blank.
void moveRight(TextScreen& screen, EditLine& line) {
  if (line.cursor < line.characters.size()) {
    moveCursorTo(screen, line, line.cursor + 1);
  } else {
    line.typedAhead += kBlank;
  }
}

// Writes the tail of the line again, which leaves the cursor after its last
// character; the screen does not change.
void moveToEnd(TextScreen& screen, const EditLine& line) {
  writeCharacters(screen, std::string_view(line.characters).substr(line.cursor));
}

[[noreturn]] void breakLine(TextScreen& screen, const EditLine& line) {
  moveToEnd(screen, line);
  stopOnBreak();
}

// Acts on a key that is not a typed character; the typed-ahead group has
// already been entered and insert mode switched off where the key does so.
void actOnKey(TextScreen& screen, EditLine& line, LineKey kind) {
  switch (kind) {
    case LineKey::DeleteLeft:
      return showEdit(screen, line, deleteLeft(line));
    case LineKey::DeleteUnder:
      return showEdit(screen, line, deleteUnder(line));
    case LineKey::DeleteToEnd:
      return showEdit(screen, line, deleteToEnd(line));
    case LineKey::DeleteLine:
      return showEdit(screen, line, deleteAll(line));
    case LineKey::Left:
      if (line.cursor > 0) moveCursorTo(screen, line, line.cursor - 1);
      return;
    case LineKey::Right:
      return moveRight(screen, line);
    case LineKey::Home:
      return moveCursorTo(screen, line, 0);
    case LineKey::End:
      return moveCursorTo(screen, line, line.characters.size());
    case LineKey::WordLeft:
      return moveCursorTo(screen, line, previousWordStart(line.characters, line.cursor));
    case LineKey::WordRight:
      return moveCursorTo(screen, line, nextWordStart(line.characters, line.cursor));
    case LineKey::ToggleInsert:
      line.insertMode = !line.insertMode;
      return;
    case LineKey::Tab:
      return enterGroup(screen, line, std::string(tabBlanks(line.cursor), kBlank));
    case LineKey::ToggleKeyLine:
      return screen.setKeyLine(!screen.keyLineOn());
    case LineKey::Break:
      breakLine(screen, line);  // never returns: ends the program with *Break*
    case LineKey::Bell:
      return screen.soundBell();
    case LineKey::Typed:
    case LineKey::Finish:
    case LineKey::InsertOff:
    case LineKey::Ignored:
      return;
  }
}

// ENTER: the tail is written again and the cursor returns to its cell, the
// cursor takes the program's own visibility and shape again, and a line end
// follows.
void finishLine(TextScreen& screen, const EditLine& line) {
  moveToEnd(screen, line);
  stepBack(screen, line.characters.size() - line.cursor);
  screen.overrideCursor(CursorOverride::ProgramCursor);
  screen.newLine();
}

void showLineCursor(TextScreen& screen, const EditLine& line) {
  screen.overrideCursor(line.insertMode ? CursorOverride::InsertShape
                                        : CursorOverride::NormalShape);
}

void refuseLine(TextScreen& screen) {
  screen.newLine();
  screen.writeText(kRedoFromStart);
  screen.newLine();
}

}  // namespace

EditLine startLine(TextScreen& screen, std::string_view prompt) {
  screen.writeText(prompt);
  for (const char c : kQuestion) screen.putChar(static_cast<std::uint8_t>(c));
  EditLine line;
  settleCursor(screen, line);
  return line;
}

void editLine(TextScreen& screen, KeyReader& keys, EditLine& line, CallSite site) {
  for (;;) {
    if (!line.typedAhead.empty() && !keys.keyWaiting()) enterTypedAhead(screen, line);
    showLineCursor(screen, line);
    const std::string key = keys.waitKey(site);
    screen.overrideCursor(CursorOverride::Hidden);
    const LineKey kind = classifyLineKey(key);
    if (kind == LineKey::Typed) {
      if (line.typedAhead.size() == kMaxTypedAhead) enterTypedAhead(screen, line);
      line.typedAhead += key[0];
      continue;
    }
    enterTypedAhead(screen, line);
    if (switchesInsertOff(kind)) line.insertMode = false;
    if (kind == LineKey::Finish) return finishLine(screen, line);
    actOnKey(screen, line, kind);
  }
}

void readLineWithPrompt(TextScreen& screen, KeyReader& keys, std::string_view prompt,
                        std::string& target, CallSite site) {
  for (;;) {
    EditLine line = startLine(screen, prompt);
    editLine(screen, keys, line, site);
    if (auto item = takeTextItem(line.characters)) {
      target = std::move(*item);
      return;
    }
    refuseLine(screen);
  }
}

}  // namespace quobex
