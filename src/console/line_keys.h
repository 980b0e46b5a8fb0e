// What each key does while a line is being typed: key texts as the key
// reader returns them, one character or the character 0 and a scan code.
#pragma once

#include <string_view>

namespace quobex {

enum class LineKey {
  Typed,          // added to the typed-ahead group
  Finish,         // ENTER, CTRL+M
  DeleteLeft,     // BACKSPACE, CTRL+H
  DeleteUnder,    // DELETE
  Left,           // LEFT, CTRL+]
  Right,          // RIGHT, CTRL+backslash
  Home,           // HOME, CTRL+K
  End,            // END, CTRL+N
  WordLeft,       // CTRL+LEFT, CTRL+B
  WordRight,      // CTRL+RIGHT, CTRL+F
  DeleteToEnd,    // CTRL+END, CTRL+E
  DeleteLine,     // ESCAPE, CTRL+U
  ToggleInsert,   // INSERT, CTRL+R
  Tab,            // TAB, CTRL+I
  InsertOff,      // CTRL+ENTER, CTRL+J: only switches insert mode off
  ToggleKeyLine,  // CTRL+T
  Break,          // CTRL+C, CTRL+BREAK
  Bell,           // keys with no meaning here that sound the bell
  Ignored,        // the function keys and anything else: nothing at all
};

LineKey classifyLineKey(std::string_view key);

// Whether insert mode is switched off before the key acts.
bool switchesInsertOff(LineKey kind);

}  // namespace quobex
