// Drawing in cells: texts, paragraphs, frames, clipped to a rectangle.
#include "backends/terminal/Canvas.h"

#include <algorithm>

#include "backends/terminal/Screen.h"
#include "backends/terminal/ScreenWriter.h"

// Cuts drawing given in absolute screen positions to a clip and hands it to curses. Text, Fill,
// Frame and Paragraph all end in Put, which drops a cell outside the clip, while PutCells trims a
// whole run by itself, so callers may pass positions that lie partly or wholly outside. Intersect
// holds sizes at 0 or more: columns 0 to 10 against 15 to 20 give width 0, which Contains finds
// nothing in.
CellRect CellRect::Intersect(const CellRect& other) const {
  int newTop = std::max(top, other.top), newLeft = std::max(left, other.left);
  int newBottom = std::min(Bottom(), other.Bottom()), newRight = std::min(Right(), other.Right());
  return {newTop, newLeft, std::max(0, newBottom - newTop), std::max(0, newRight - newLeft)};
}

// What to draw for a character the terminal's locale cannot write.
static wchar_t AsciiStandIn(wchar_t c) {
  switch (c) {
    case L'\u2500':
      return L'-';
    case L'\u2502':
      return L'|';
    case L'\u250c':
    case L'\u2510':
    case L'\u2514':
    case L'\u2518':
    case L'\u251c':
    case L'\u2524':
      return L'+';
    case L'\u2026':
      return L'~';
    case L'\u25b8':
      return L'>';
    default:
      return L'?';
  }
}

CellRect ScreenRect() {
  return {0, 0, LINES, COLS};
}

// The screen's size is read here once, so a canvas kept across a resize would still clip to the
// old size.
Canvas::Canvas(CellRect clip) : mClip(clip.Intersect(ScreenRect())) {}

void Canvas::Put(int row, int col, wchar_t c, Style style) {
  if (!mClip.Contains(row, col)) return;
  // Printable ASCII, most of what is drawn, takes one column everywhere.
  if (c < 0x20 || c >= 0x7f) {
    int width = wcwidth(c);
    // A wide character with its second column outside the clip becomes a blank, so that it cannot
    // spill over the edge.
    if (width == 2 && !mClip.Contains(row, col + 1)) c = L' ';
    if (width < 0 || (c >= 0x80 && !ScreenUtf8())) c = AsciiStandIn(c);
  }
  wchar_t text[2] = {c, L'\0'};
  cchar_t cell;
  int pair = style.pair;
  // The pair goes in through the last argument, as an int; ncurses then ignores the short before
  // it.
  setcchar(&cell, text, style.attributes, 0, &pair);
  mvadd_wch(row, col, &cell);
}

void Canvas::PutCells(int row, int col, const cchar_t* cells, int count) {
  if (row < mClip.top || row >= mClip.Bottom()) return;
  // With col 5, count 10 and a clip of columns 8 to 11, first is 8 and last 12: four cells, from
  // cells + 3.
  int first = std::max(col, mClip.left), last = std::min(col + count, mClip.Right());
  if (first >= last) return;
  mvadd_wchnstr(row, first, cells + (first - col), last - first);
  NotePictureCells(row, first, cells + (first - col), last - first);
}

int Canvas::Text(int row, int col, const std::wstring& text, Style style) {
  int at = col;
  for (wchar_t c : text) {
    int width = CharWidth(c);
    if (width == 0) continue;  // combining marks are not placed on their own
    Put(row, at, c, style);
    at += width;
  }
  // Clipped columns count too, so text placed after this keeps its position.
  return at - col;
}

void Canvas::Fill(const CellRect& rect, Style style) {
  CellRect area = rect.Intersect(mClip);
  for (int row = area.top; row < area.Bottom(); ++row)
    for (int col = area.left; col < area.Right(); ++col) Put(row, col, L' ', style);
}

void Canvas::Frame(const CellRect& rect, Style style) {
  // The four corners need two rows and two columns.
  if (rect.width < 2 || rect.height < 2) return;
  int bottom = rect.Bottom() - 1, right = rect.Right() - 1;
  for (int col = rect.left + 1; col < right; ++col) {
    Put(rect.top, col, L'\u2500', style);
    Put(bottom, col, L'\u2500', style);
  }
  for (int row = rect.top + 1; row < bottom; ++row) {
    Put(row, rect.left, L'\u2502', style);
    Put(row, right, L'\u2502', style);
  }
  Put(rect.top, rect.left, L'\u250c', style);
  Put(rect.top, right, L'\u2510', style);
  Put(bottom, rect.left, L'\u2514', style);
  Put(bottom, right, L'\u2518', style);
}

void Canvas::Paragraph(const CellRect& rect, const std::wstring& text, Style style) {
  Canvas inner(rect.Intersect(mClip));
  // Wrapped to the full width, not the clipped one, so hiding a part never moves the line breaks.
  std::vector<std::wstring> lines = WrapText(text, rect.width);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < rect.height; ++i)
    inner.Text(rect.top + static_cast<int>(i), rect.left, lines[i], style);
}
