// The terminal's input: what ncurses reads, turned into the toolbox's keys
// (toolbox/KeyPress.h), clicks and resizes.
#pragma once

#include <curses.h>

#include <string>

#include "toolbox/KeyPress.h"

struct KeyInput {
  enum Kind { kKey, kMouse, kResize, kGone } kind = kGone;
  KeyPress key;          // of a key
  int row = 0, col = 0;  // of a click
  bool doubleClick = false;
};

// Blocks until the terminal gives one input; kGone when it cannot any more.
KeyInput ReadInput();
// What one answer of get_wch means, the mouse report behind KEY_MOUSE read
// from ncurses; false for nothing to act on (ERR, a mouse report that is not
// a left click).
bool DecodeKey(int result, wint_t code, KeyInput* input);

// One read of get_wch: a character, or a function key's code with the name
// ncurses gives it (keyname: "kUP3" for Alt+Up where the terminal has it).
struct CursesRead {
  bool function = false;
  wint_t code = 0;
  std::string name;
};

// The key that the reads at hand make: Escape followed at once by another
// key is Alt with that key. Answers how many reads it took (1 or 2), or 0
// when the reads make no key of the toolbox. `controlHIsBackspace` when the
// terminal's Backspace sends ^H.
size_t DecodeKey(const CursesRead* reads, size_t count, bool controlHIsBackspace, KeyPress* out);
