// The terminal's drawing of the views beyond images and buttons: static
// texts, the progress bar and the scrolling text.
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "backends/terminal/Canvas.h"

// The mark of an alert's kind, "[X]" for a stop; empty for a plain one.
std::wstring AlertMark(AlertType type);
// A static text as it is drawn: after its kind's mark, where it has one.
std::wstring StaticTextShown(ControlRef view);
// A wrapped static text: dimmed when disabled; the current one of a list
// (of steps) marked by a '▸' in the two columns before it (inside it where
// they are not in the canvas) and drawn bold; one that reports an outcome
// headed by its kind's mark, bold, in the kind's colour where the terminal
// has colours.
void DrawStaticText(Canvas& canvas, const CellRect& cells, ControlRef view);
// A bar across the middle row of its cells, filled as far as the value has
// come, with the share done beside it.
void DrawProgressBar(Canvas& canvas, const CellRect& cells, ControlRef view);
// The toolbox's lines of the text from its first line shown, laid out in
// the cells (the toolbox is told the page they show), and a scroll bar in
// the last column, the whole column reversed while the text has the focus.
void DrawScrollingText(Canvas& canvas, const CellRect& cells, ControlRef view, bool focused);
