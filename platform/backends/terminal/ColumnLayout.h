// The parts of a window's content layout (ContentLayout.h): its views in
// cells at the fixed scale, and one column of them laid out compactly.
#pragma once

#include <Carbon/Carbon.h>

#include <vector>

#include "backends/terminal/ContentLayout.h"

struct LayoutItem {
  OpaqueControlRef* view;
  CellRect natural;  // the view's cells at the fixed scale
};

// A range of columns.
struct Span {
  int left = 0, width = 0;
  int Right() const { return left + width; }
};

// An image view's picture at the fixed scale, from the view's top left: the
// image's own size, or the view's when it scales to fit.
CellRect NaturalPicture(const OpaqueControlRef& view, const CellRect& cells);
// A button's label centred on its frame, on the frame's middle row.
ButtonSpot Button(OpaqueControlRef* view, const CellRect& frame);
// The buttons placed row by row across `area`, appended to `out` in focus
// order.
void PlaceButtons(std::vector<ButtonSpot>& spots, Span area, std::vector<ButtonSpot>& out);

struct ColumnRows {
  int rows = 0;    // rows the column takes
  int margin = 0;  // blank rows above its first view
};

// One column of views laid out compactly (ContentLayout.h) from its
// natural columns `from` into the columns `to`, in `rows` rows where it can;
// its views and buttons are appended to `layout`. `margin`, unless
// negative, is the blank rows kept above its first view, so that a column
// beside another starts on its row.
ColumnRows LayOutColumn(std::vector<const LayoutItem*> items, Span from, int naturalRows, Span to,
                        int rows, int margin, ContentLayout& layout);
