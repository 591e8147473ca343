// One window's content in cells, in the window's own rows and columns (0, 0
// is the content's top left): at the fixed scale where the window fits the
// screen, else compactly in the room there is.
#pragma once

#include <Carbon/Carbon.h>

#include <vector>

#include "backends/terminal/Layout.h"

struct ContentLayout {
  int width = 0;  // columns
  int rows = 0;   // rows of the whole content, which may be more than are shown
  std::vector<ViewSpot> views;
  std::vector<ButtonSpot> buttons;  // in focus order: by row, then column
};

// At the fixed scale: every view at its frame, a picture at its own size (or
// its view's, scaled to fit) clipped to its view.
ContentLayout LayOutNaturally(WindowRef window, int width, int rows);

// In `width` columns and, where it can, `rows` rows: the views keep their
// order from top to bottom and their places across, scaled to the width; a
// text takes the rows its wrapped lines need; a row of buttons that does not
// fit across takes as many rows as it needs; a view of any other kind keeps
// its rows. The blank rows between views shrink to one; a picture alone in
// its rows shrinks (keeping its shape) into the rows left, and is left out
// below three; then the blank rows go, and a scrolling text takes what is
// left, down to two rows. What still does not fit is there to scroll. A
// column of texts at the left beside the column with the controls (a list
// of steps) keeps its texts whole beside it while the other keeps a readable
// width, and is left out in less room.
ContentLayout LayOutCompactly(WindowRef window, int naturalWidth, int naturalRows, int width,
                              int rows);
