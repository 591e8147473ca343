// The terminal's drawing of the controls beyond texts, images and buttons:
// the progress bar and the scrolling text.
#pragma once

#include <Carbon/Carbon.h>

#include "backends/terminal/Canvas.h"

// A bar across the middle row of its cells, filled as far as the value has
// come, with the share done beside it.
void DrawProgressBar(Canvas& canvas, const CellRect& cells, ControlRef view);
// The toolbox's lines of the text from its first line shown (broken again
// where the cells are narrower than its own), and a scroll bar in the last
// column, reversed while the text has the focus.
void DrawScrollingText(Canvas& canvas, const CellRect& cells, ControlRef view, bool focused);
