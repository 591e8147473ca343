// Where the model's windows and views fall on the screen. Pixel frames map to
// cells at one fixed scale, so that the updater's 480x420 window fits an
// 80x24 terminal with its frame and the menu bar.
#pragma once

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "backends/terminal/Canvas.h"

inline constexpr int kPixelsPerColumn = 8;
inline constexpr int kPixelsPerRow = 20;

int PixelsToColumns(int pixels);
int PixelsToRows(int pixels);

struct ButtonSpot {
  ControlRef control = nullptr;
  CellRect rect;  // one row, as wide as its label
  std::wstring label;
};

// Buttons laid out left to right: each is centred on its frame, kept inside
// the area and pushed left where a wider label would cover its neighbour.
void PlaceButtonRow(std::vector<ButtonSpot>& buttons, const CellRect& area);
// A button's label: "[ Quit ]", the default one doubled: "[[ Locate ]]".
std::wstring ButtonLabel(const std::string& title, bool isDefault);

struct WindowLayout {
  WindowRef window = nullptr;
  CellRect box;                     // with its frame
  CellRect content;                 // inside the frame
  CellRect closeBox;                // empty without a close box
  std::vector<ButtonSpot> buttons;  // in focus order: by row, then column
};

// The window on screen: at its bounds in the fixed scale, moved up and left
// as far as needed to fit below the menu bar.
WindowLayout LayOutWindow(WindowRef window);
// A view's frame in screen cells, for a window laid out.
CellRect ViewCells(const WindowLayout& layout, const Rect& frame);
// The visible windows, back first (the drawing order).
std::vector<WindowRef> VisibleWindowsBackToFront();
