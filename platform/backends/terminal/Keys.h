// The terminal's input: what ncurses reads, turned into the toolbox's keys
// (toolbox/KeyPress.h), clicks and resizes.
#pragma once

#include <curses.h>

#include <string>

#include "toolbox/KeyPress.h"

struct KeyInput {
  enum Kind { kKey, kMouse, kResize, kGone, kNone } kind = kGone;
  KeyPress key;          // of a key
  int row = 0, col = 0;  // of a click
  bool doubleClick = false;
};

// Two presses on one cell this close together are a double click.
inline constexpr int kDoubleClickMilliseconds = 200;

// Sets up the reading of keys once the screen and its mouse reports are on.
void StartKeyInput();
// Blocks until the terminal gives one input; kGone when it cannot any more.
// After an Escape, the rest of an SGR mouse report is read here, each byte
// waited for no longer than the escape delay.
// Not to wait: kNone when no input is waiting.
KeyInput ReadInput(bool wait = true);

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
