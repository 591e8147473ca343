// The scrolling text: its text laid out in lines, and the keys that scroll
// it. The toolbox lays the text out itself, at nominal metrics, so that
// every front end scrolls the same lines by the same keys: a terminal draws
// these very lines, a desktop shows the same share of its own. A front end
// that has less room than the frame (a small terminal) gives the toolbox the
// page it shows, and the lines and keys follow that page.
#pragma once

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "toolbox/KeyPress.h"

// One character of text takes 8 pixels, one line 20: the scale at which a
// terminal shows a window's pixels in cells.
inline constexpr int kNominalCharacterWidth = 8;
inline constexpr int kNominalLineHeight = 20;

// The text broken into lines that fit the view's width, less one column for
// its scroll bar: at blanks where it can, and always at a newline.
std::vector<std::string> ScrollingTextLines(ControlRef control);
// The columns those lines are broken at.
int ScrollingTextColumns(ControlRef control);
// How many lines the view shows at once (at least one).
int ScrollingTextPageLines(ControlRef control);
// The page a front end shows: `columns` of text (its scroll bar apart) by
// `lines`; the first line shown keeps its share of the text. The frame's own
// size (or 0 by 0) goes back to the frame's page.
void SetScrollingTextPage(ControlRef control, int columns, int lines);
// Brings the range up to date with the text: the value is the first line
// shown, from 0 to the last first line that still fills the view.
void UpdateScrollingTextRange(ControlRef control);
// The keys a focused scrolling text takes: Up and Down scroll a line, Page
// Up and Page Down (and Space) a page, Home and End to either end. One that
// cannot scroll any further beeps. False for any other key.
bool ScrollingTextKey(ControlRef control, const KeyPress& key, OSStatus* status);

// Breaks text into lines of at most `columns` characters (wide ones count
// two, combining marks none), at blanks where it can.
std::vector<std::string> WrapLines(const std::string& text, int columns);
