// Where windows, views and buttons fall on the terminal's cells.
#include "backends/terminal/Layout.h"

#include <algorithm>

#include "backends/terminal/ContentLayout.h"
#include "toolbox/WindowModel.h"

namespace {

// Rounds to the nearest cell edge, halves up, for negative values too.
int RoundedDivide(int value, int by) {
  // Integer division drops the fraction towards zero, so a negative sum is rounded down by hand.
  // By 8, 12 gives 32 / 16 = 2, and -12 gives -(31 / 16) = -1, both being halves that go up.
  int shifted = value * 2 + by;
  int twice = by * 2;
  return shifted >= 0 ? shifted / twice : -((-shifted + twice - 1) / twice);
}

// Inserting at the front reverses the order of WindowList, so the last entry is the front window,
// which LayOutWindows relies on.
std::vector<WindowRef> VisibleWindowsBackToFront() {
  std::vector<WindowRef> windows;
  for (WindowRef window : WindowList())
    if (window->visible) windows.insert(windows.begin(), window);
  return windows;
}

// The window's content in cells at the fixed scale.
CellRect NaturalContent(WindowRef window) {
  const Rect& bounds = window->bounds;
  // Each edge is rounded by itself and the size is their difference, so windows that share an edge
  // in pixels share it in cells. The width may thus vary by a cell with the position: at 8 pixels
  // a column, 0 to 12 gives 2 columns, 12 to 24 gives 1.
  int width = std::max(1, PixelsToColumns(bounds.right) - PixelsToColumns(bounds.left));
  int height = std::max(1, PixelsToRows(bounds.bottom) - PixelsToRows(bounds.top));
  return {PixelsToRows(bounds.top), PixelsToColumns(bounds.left), height, width};
}

void Move(CellRect& rect, int rows, int columns) {
  rect.top += rows;
  rect.left += columns;
}

// The rows to scroll so that the control's cells are shown (as many as fit,
// from its top), changing the scroll no more than needed.
int ScrollToShow(const ContentLayout& content, ControlRef control, int scroll, int shown) {
  // With 10 rows shown from scroll 0, a button on row 12 ends at 13, so the scroll becomes 3. The
  // result may lie outside the content's range; the caller clamps it.
  auto show = [&](const CellRect& rect) {
    if (rect.top < scroll || rect.height > shown) return rect.top;
    if (rect.Bottom() > scroll + shown) return rect.Bottom() - shown;
    return scroll;
  };
  for (const ButtonSpot& button : content.buttons)
    if (button.control == control) return show(button.rect);
  for (const ViewSpot& view : content.views)
    if (view.view == control) return show(view.rect);
  // A control without a spot, or no focus at all, leaves the scroll alone.
  return scroll;
}

}  // namespace

int PixelsToColumns(int pixels) {
  return RoundedDivide(pixels, kPixelsPerColumn);
}

int PixelsToRows(int pixels) {
  return RoundedDivide(pixels, kPixelsPerRow);
}

std::wstring ButtonLabel(const std::string& title, bool isDefault) {
  std::wstring text = DecodeUtf8(title);
  return isDefault ? L"[[ " + text + L" ]]" : L"[ " + text + L" ]";
}

void PlaceButtonRow(std::vector<ButtonSpot>& buttons, const CellRect& area) {
  std::sort(buttons.begin(), buttons.end(),
            [](const ButtonSpot& a, const ButtonSpot& b) { return a.rect.left < b.rect.left; });
  for (ButtonSpot& button : buttons) {
    // The width is cut to the area first, or the upper bound of the clamp below could fall under
    // its lower one.
    button.rect.width = std::min(TextWidth(button.label), area.width);
    button.rect.left = std::clamp(button.rect.left, area.left, area.Right() - button.rect.width);
  }
  // From right to left, so each right neighbour already has its final place. With one at column
  // 20, a label of 9 cells at 14 moves to 10, leaving column 19 blank.
  for (size_t i = buttons.size(); i-- > 1;) {
    ButtonSpot& left = buttons[i - 1];
    const ButtonSpot& right = buttons[i];
    if (left.rect.Right() + 1 > right.rect.left)
      left.rect.left = right.rect.left - 1 - left.rect.width;
  }
  for (ButtonSpot& button : buttons) {
    // What was pushed past the left edge keeps its right end and loses cells: 8 wide at -3 becomes
    // 5 wide at 0 in an area that starts at 0.
    if (button.rect.left < area.left) {
      button.rect.width = std::max(0, button.rect.Right() - area.left);
      button.rect.left = area.left;
      button.label = FitText(button.label, button.rect.width);
    }
  }
}

std::vector<WindowLayout> LayOutWindows(const CellRect& area, std::map<WindowRef, int>& scrolls) {
  std::vector<WindowRef> windows = VisibleWindowsBackToFront();
  std::vector<WindowLayout> layouts;
  std::vector<ContentLayout> contents;
  // Each window's box, first where its bounds put it; and the arrangement's.
  CellRect all;
  for (WindowRef window : windows) {
    CellRect natural = NaturalContent(window);
    // The frame takes one cell on each side, hence the 2.
    bool fits = natural.width + 2 <= area.width && natural.height + 2 <= area.height;
    ContentLayout content =
        fits ? LayOutNaturally(window, natural.width, natural.height)
             : LayOutCompactly(window, natural.width, natural.height,
                               std::max(1, std::min(natural.width, area.width - 2)),
                               std::max(1, area.height - 2));
    WindowLayout layout;
    layout.window = window;
    layout.contentRows = content.rows;
    int shownRows = fits ? natural.height : std::max(1, std::min(content.rows, area.height - 2));
    layout.box = {natural.top - 1, natural.left - 1, shownRows + 2, content.width + 2};
    if (layouts.empty()) {
      // The first box is taken as it is, so that a default rectangle does not stretch the union.
      all = layout.box;
    } else {
      int top = std::min(all.top, layout.box.top), left = std::min(all.left, layout.box.left);
      all = {top, left, std::max(all.Bottom(), layout.box.Bottom()) - top,
             std::max(all.Right(), layout.box.Right()) - left};
    }
    layouts.push_back(layout);
    // Moved only after its rows and width were read; `contents` and `layouts` keep the same index
    // for a window.
    contents.push_back(std::move(content));
  }
  // The arrangement centred in the area; a window that would leave it is
  // moved back in, one larger than the area keeping its top left corner.
  int down = area.top + (area.height - all.height) / 2 - all.top;
  int across = area.left + (area.width - all.width) / 2 - all.left;
  std::map<WindowRef, int> kept;
  for (size_t i = 0; i < layouts.size(); ++i) {
    WindowLayout& layout = layouts[i];
    CellRect& box = layout.box;
    Move(box, down, across);
    // The lower bound is applied last, so it wins when the box is taller than the area; std::clamp
    // would not allow such crossed bounds.
    box.top = std::max(area.top, std::min(box.top, area.Bottom() - box.height));
    box.left = std::max(area.left, std::min(box.left, area.Right() - box.width));
    layout.content = {box.top + 1, box.left + 1, box.height - 2, box.width - 2};
    if (layout.window->attributes & kWindowCloseBoxAttribute)
      layout.closeBox = {box.top, box.left + 1, 1, 3};

    int shown = layout.content.height;
    int scroll = scrolls.count(layout.window) ? scrolls[layout.window] : 0;
    if (i + 1 == layouts.size())
      scroll = ScrollToShow(contents[i], layout.window->focus, scroll, shown);
    // Clamped after the focus is followed, and for windows behind too, as the content or the area
    // may have shrunk: 30 rows with 18 shown allow 0 to 12.
    scroll = std::clamp(scroll, 0, std::max(0, layout.contentRows - shown));
    layout.scroll = scroll;
    kept[layout.window] = scroll;

    // Content row 0 lands `scroll` rows above the top of the content box. Spots scrolled out of
    // view stay in the lists, with rows outside that box.
    int rows = layout.content.top - scroll, columns = layout.content.left;
    for (ViewSpot spot : contents[i].views) {
      Move(spot.rect, rows, columns);
      Move(spot.picture, rows, columns);
      layout.views.push_back(spot);
    }
    for (ButtonSpot spot : contents[i].buttons) {
      Move(spot.rect, rows, columns);
      layout.buttons.push_back(spot);
    }
  }
  scrolls = kept;  // the windows gone are forgotten
  return layouts;
}
