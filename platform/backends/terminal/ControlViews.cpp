// Progress bars and scrolling texts in cells.
#include "backends/terminal/ControlViews.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/terminal/Screen.h"
#include "toolbox/ScrollingText.h"
#include "toolbox/ViewModel.h"

namespace {

attr_t Dimmed(ControlRef view) {
  return view->enabled ? A_NORMAL : static_cast<attr_t>(A_DIM);
}

// The colour of an alert's kind, as a terminal colour number.
int KindColour(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return COLOR_RED;
    case kAlertCautionAlert:
      return COLOR_YELLOW;
    // A note and any other kind share this colour; DrawStaticText asks for no colour for a plain
    // one, so plain text keeps pair 0.
    default:
      return COLOR_CYAN;
  }
}

}  // namespace

std::wstring AlertMark(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return L"[X]";
    case kAlertNoteAlert:
      return L"[i]";
    case kAlertCautionAlert:
      return L"[!]";
    default:
      return std::wstring();
  }
}

std::wstring StaticTextShown(ControlRef view) {
  std::wstring text = DecodeUtf8(view->text), mark = AlertMark(view->alertType);
  // An empty text stays empty rather than showing a lone mark. The column layout counts its rows
  // from this same string, so what is added here is also measured there.
  return mark.empty() || text.empty() ? text : mark + L" " + text;
}

void DrawStaticText(Canvas& canvas, const CellRect& cells, ControlRef view) {
  Style style{Dimmed(view), 0};
  std::wstring text = StaticTextShown(view);
  if (view->alertType != kAlertPlainAlert) {
    style.attributes |= A_BOLD;
    style.pair = ColourPair(KindColour(view->alertType), -1);
  }
  if (view->current) {
    style.attributes |= A_BOLD;
    if (cells.left - 2 >= canvas.Clip().left) {
      canvas.Put(cells.top, cells.left - 2, L'\u25b8', style);
    } else {
      text = L"\u25b8 " + text;
    }
  }
  canvas.Paragraph(cells, text, style);
}

void DrawProgressBar(Canvas& canvas, const CellRect& cells, ControlRef view) {
  if (cells.width <= 0 || cells.height <= 0) return;
  // With an even height this is the upper of the two middle rows: 4 rows put the bar on the
  // second.
  int row = cells.top + (cells.height - 1) / 2;
  std::wstring label;
  double done = 0;
  if (!view->indeterminate) {
    long range = static_cast<long>(view->maximum) - view->minimum;
    // An empty or reversed range counts as nothing done, which also avoids dividing by zero.
    done = range <= 0 ? 0 : double(view->value - view->minimum) / double(range);
    // The share is cut down, not rounded, so 199 of 200 reads 99%.
    label = L" " + std::to_wstring(static_cast<int>(done * 100)) + L"%";
  }
  // Five columns are kept for the widest label, a blank and "100%"; 20 columns leave a bar of 15.
  int barWidth = std::max(1, cells.width - 5);
  int filled = view->indeterminate ? 0 : static_cast<int>(std::lround(done * barWidth));
  Style style{Dimmed(view), 0};
  for (int i = 0; i < barWidth; ++i) {
    wchar_t c = view->indeterminate ? L'\u2592' : i < filled ? L'\u2588' : L'\u2591';
    canvas.Put(row, cells.left + i, c, style);
  }
  canvas.Text(row, cells.left + barWidth, label, style);
}

void DrawScrollingText(Canvas& canvas, const CellRect& cells, ControlRef view, bool focused) {
  if (cells.width <= 1 || cells.height <= 0) return;
  int rows = cells.height, columns = cells.width - 1;
  // The toolbox lays the text out in the page shown here, and its keys
  // scroll that page.
  SetScrollingTextPage(view, columns, rows);
  // Read after the page is set, so that the lines are those broken for this width.
  std::vector<std::string> lines = ScrollingTextLines(view);
  int first = view->value, last = view->maximum;
  Style text{Dimmed(view), 0};
  // Clipped to the text's own columns, so that a long line cannot run into the scroll bar.
  Canvas inside(CellRect{cells.top, cells.left, rows, columns}.Intersect(canvas.Clip()));
  for (int i = 0; i < rows; ++i) {
    size_t line = static_cast<size_t>(first) + i;
    if (line >= lines.size()) break;
    inside.Text(cells.top + i, cells.left, DecodeUtf8(lines[line]), text);
  }
  // The scroll bar: a track, with a thumb as long as the share shown when
  // there is more than fits; the focus reverses the whole column.
  int total = std::max<int>(static_cast<int>(lines.size()), rows);
  int thumb = last > 0 ? std::max(1, rows * rows / total) : 0;
  // The thumb's top runs from 0 to rows - thumb as first goes from 0 to last. With 10 rows, 40
  // lines and last at 30, the thumb is 2 rows long and starts at row 4 when first is 15, at row 8
  // when it is 30. When last is 0 there is no thumb and no division.
  int top = last > 0 ? (rows - thumb) * first / last : 0;
  int col = cells.Right() - 1;
  for (int i = 0; i < rows; ++i) {
    bool inThumb = i >= top && i < top + thumb;
    // Reversed, a blank shows as a solid cell, so the thumb still stands out from the track.
    if (focused)
      canvas.Put(cells.top + i, col, inThumb ? L' ' : L'\u2502', Style{A_REVERSE, 0});
    else
      canvas.Put(cells.top + i, col, inThumb ? L'\u2592' : L'\u2502', Style{A_DIM, 0});
  }
}
