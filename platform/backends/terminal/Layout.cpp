// Where windows, views and buttons fall on the terminal's cells.
#include "backends/terminal/Layout.h"

#include <algorithm>
#include <map>

#include "toolbox/WindowModel.h"

namespace {

// Rounds to the nearest cell edge, halves up, for negative values too.
int RoundedDivide(int value, int by) {
  int shifted = value * 2 + by;
  int twice = by * 2;
  return shifted >= 0 ? shifted / twice : -((-shifted + twice - 1) / twice);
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
    button.rect.width = std::min(TextWidth(button.label), area.width);
    button.rect.left = std::clamp(button.rect.left, area.left, area.Right() - button.rect.width);
  }
  for (size_t i = buttons.size(); i-- > 1;) {
    ButtonSpot& left = buttons[i - 1];
    const ButtonSpot& right = buttons[i];
    if (left.rect.Right() + 1 > right.rect.left)
      left.rect.left = right.rect.left - 1 - left.rect.width;
  }
  for (ButtonSpot& button : buttons) {
    if (button.rect.left < area.left) {
      button.rect.width = std::max(0, button.rect.Right() - area.left);
      button.rect.left = area.left;
      button.label = FitText(button.label, button.rect.width);
    }
  }
}

CellRect ViewCells(const WindowLayout& layout, const Rect& frame) {
  int top = PixelsToRows(frame.top), left = PixelsToColumns(frame.left);
  int bottom = PixelsToRows(frame.bottom), right = PixelsToColumns(frame.right);
  return {layout.content.top + top, layout.content.left + left, std::max(0, bottom - top),
          std::max(0, right - left)};
}

WindowLayout LayOutWindow(WindowRef window) {
  WindowLayout layout;
  layout.window = window;
  const Rect& bounds = window->bounds;
  int width = std::max(1, PixelsToColumns(bounds.right) - PixelsToColumns(bounds.left));
  int height = std::max(1, PixelsToRows(bounds.bottom) - PixelsToRows(bounds.top));
  CellRect box{PixelsToRows(bounds.top) - 1, PixelsToColumns(bounds.left) - 1, height + 2,
               width + 2};
  CellRect screen = ScreenRect();
  // Below the menu bar and inside the screen where it fits; a window larger
  // than the screen keeps its top left corner in view.
  box.top = std::max(1, std::min(box.top, screen.Bottom() - box.height));
  box.left = std::max(0, std::min(box.left, screen.Right() - box.width));
  layout.box = box;
  layout.content = {box.top + 1, box.left + 1, height, width};
  if (window->attributes & kWindowCloseBoxAttribute)
    layout.closeBox = {box.top, box.left + 1, 1, 3};

  std::vector<OpaqueControlRef*> views;
  CollectViews(window->root.get(), views);
  std::map<int, std::vector<ButtonSpot>> rows;
  for (OpaqueControlRef* view : views) {
    if (view->kind != ViewKind::kPushButton) continue;
    CellRect frame = ViewCells(layout, view->frame);
    ButtonSpot spot;
    spot.control = view;
    spot.label = ButtonLabel(view->text, view->isDefault);
    int labelWidth = TextWidth(spot.label);
    spot.rect = {frame.top + std::max(0, frame.height - 1) / 2,
                 frame.left + frame.width / 2 - labelWidth / 2, 1, labelWidth};
    rows[spot.rect.top].push_back(spot);
  }
  for (auto& [row, buttons] : rows) {
    PlaceButtonRow(buttons, layout.content);
    layout.buttons.insert(layout.buttons.end(), buttons.begin(), buttons.end());
  }
  return layout;
}

std::vector<WindowRef> VisibleWindowsBackToFront() {
  std::vector<WindowRef> windows;
  for (WindowRef window : WindowList())
    if (window->visible) windows.insert(windows.begin(), window);
  return windows;
}
