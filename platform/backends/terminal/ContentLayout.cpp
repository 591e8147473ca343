// Laying out one window's content: at the fixed scale, or compactly, in one
// column or in two side by side.
#include "backends/terminal/ContentLayout.h"

#include <algorithm>

#include "backends/terminal/ColumnLayout.h"
#include "backends/terminal/ControlViews.h"
#include "toolbox/WindowModel.h"

namespace {

// The fewest columns the column with the controls keeps beside a side
// column before the side column is left out: a readable measure.
constexpr int kFewestMainColumns = 30;

CellRect FrameCells(const Rect& frame) {
  int top = PixelsToRows(frame.top), left = PixelsToColumns(frame.left);
  int bottom = PixelsToRows(frame.bottom), right = PixelsToColumns(frame.right);
  return {top, left, std::max(0, bottom - top), std::max(0, right - left)};
}

// The views that are drawn (not the root or the panes that hold others, nor
// what is hidden), in tree order.
std::vector<LayoutItem> Items(WindowRef window) {
  std::vector<OpaqueControlRef*> views;
  CollectShownViews(window->root.get(), views);
  std::vector<LayoutItem> items;
  for (OpaqueControlRef* view : views) {
    if (view->kind != ViewKind::kRoot && view->kind != ViewKind::kUserPane)
      items.push_back({view, FrameCells(view->frame)});
  }
  return items;
}

bool TakesKeys(const LayoutItem* item) {
  return item->view->kind == ViewKind::kPushButton || item->view->kind == ViewKind::kScrollingText;
}

// Views side by side at the fixed scale: a column at the left with nothing
// that takes keys (a list of steps, say) beside the one that holds the
// controls, every view wholly on one side of the boundary between them.
struct Columns {
  std::vector<const LayoutItem*> side, main;
  int boundary = 0;  // the natural column where the main one starts
};

bool SplitColumns(const std::vector<LayoutItem>& items, Columns* columns) {
  std::vector<const LayoutItem*> order;
  order.reserve(items.size());
  for (const LayoutItem& item : items) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [](const LayoutItem* a, const LayoutItem* b) {
    return a->natural.left < b->natural.left;
  });
  int right = 0;
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    right = std::max(right, order[i]->natural.Right());
    if (right > order[i + 1]->natural.left) continue;
    std::vector<const LayoutItem*> side(order.begin(), order.begin() + static_cast<long>(i) + 1);
    std::vector<const LayoutItem*> main(order.begin() + static_cast<long>(i) + 1, order.end());
    if (std::any_of(side.begin(), side.end(), TakesKeys) ||
        !std::any_of(main.begin(), main.end(), TakesKeys))
      continue;
    *columns = {std::move(side), std::move(main), right};
    return true;
  }
  return false;
}

// The columns a side column needs to show its texts whole, from the left.
int SideColumnWidth(const Columns& columns) {
  int width = 0;
  for (const LayoutItem* item : columns.side) {
    int need = item->natural.Right();
    if (item->view->kind == ViewKind::kStaticText) {
      int widest = 0;
      for (const std::wstring& line : WrapText(StaticTextShown(item->view), 1 << 16))
        widest = std::max(widest, TextWidth(line));
      need = std::min(need, item->natural.left + widest);
    }
    width = std::max(width, need);
  }
  return std::min(width, columns.boundary);
}

}  // namespace

ContentLayout LayOutNaturally(WindowRef window, int width, int rows) {
  ContentLayout layout;
  layout.width = width;
  layout.rows = rows;
  std::vector<ButtonSpot> buttons;
  for (const LayoutItem& item : Items(window)) {
    if (item.view->kind == ViewKind::kPushButton) {
      buttons.push_back(Button(item.view, item.natural));
      continue;
    }
    ViewSpot spot{item.view, item.natural, {}};
    if (item.view->kind == ViewKind::kImageView)
      spot.picture = NaturalPicture(*item.view, item.natural);
    layout.views.push_back(spot);
  }
  PlaceButtons(buttons, {0, width}, layout.buttons);
  return layout;
}

ContentLayout LayOutCompactly(WindowRef window, int naturalWidth, int naturalRows, int width,
                              int rows) {
  ContentLayout layout;
  layout.width = width;
  std::vector<LayoutItem> items = Items(window);
  Columns columns;
  if (!SplitColumns(items, &columns)) {
    std::vector<const LayoutItem*> all;
    all.reserve(items.size());
    for (const LayoutItem& item : items) all.push_back(&item);
    layout.rows =
        LayOutColumn(all, {0, naturalWidth}, naturalRows, {0, width}, rows, -1, layout).rows;
    return layout;
  }
  // The side column keeps its places and shows its texts whole while the
  // main one keeps a readable width, and starts on the main one's first
  // row; in less room it goes, as a picture does.
  Span main{columns.boundary, naturalWidth - columns.boundary};
  int side = SideColumnWidth(columns);
  if (width - side < kFewestMainColumns) {
    layout.rows = LayOutColumn(columns.main, main, naturalRows, {0, width}, rows, -1, layout).rows;
    return layout;
  }
  ColumnRows shown =
      LayOutColumn(columns.main, main, naturalRows, {side, width - side}, rows, -1, layout);
  ColumnRows beside =
      LayOutColumn(columns.side, {0, side}, naturalRows, {0, side}, rows, shown.margin, layout);
  layout.rows = std::max(shown.rows, beside.rows);
  return layout;
}
