// One input from the terminal: a character, a function key, a mouse click or
// a resize.
#pragma once

#include <curses.h>

struct KeyInput {
  enum Kind { kCharacter, kFunction, kMouse, kResize, kGone } kind = kGone;
  wint_t code = 0;       // the character, or the KEY_ code
  int row = 0, col = 0;  // of a click
  bool doubleClick = false;
};

// Blocks until the terminal gives one input; kGone when it cannot any more.
KeyInput ReadInput();

bool IsEnter(const KeyInput& key);
bool IsEscape(const KeyInput& key);
bool IsTab(const KeyInput& key);
bool IsBackTab(const KeyInput& key);
bool IsBackspace(const KeyInput& key);
bool IsSpace(const KeyInput& key);
bool IsFunction(const KeyInput& key, int code);
// The letter of a Ctrl+letter chord ('a' to 'z'), or 0. Tab, Enter and
// Backspace are not taken as chords.
char ControlLetter(const KeyInput& key);
