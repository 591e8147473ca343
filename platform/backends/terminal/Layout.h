// Where the model's windows and views fall on the screen. Pixel frames map to
// cells at one fixed scale, so that the updater's 480x420 window fits an
// 80x24 terminal with its frame and the menu bar. A window that does not fit
// is laid out compactly (ContentLayout.h): its views keep their order top to
// bottom, the blank rows between them shrink, a picture shrinks and then
// goes, a scrolling text shrinks, and what still does not fit scrolls, to
// show the control with the focus.
#pragma once

#include <Carbon/Carbon.h>

#include <map>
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

// A text or an image view on the screen.
struct ViewSpot {
  ControlRef view = nullptr;
  CellRect rect;  // the view's cells
  CellRect
      picture;  // an image view's picture, drawn scaled to these cells; empty when it is left out
};

struct WindowLayout {
  WindowRef window = nullptr;
  CellRect box;                     // with its frame
  CellRect content;                 // inside the frame: the part of the content shown
  CellRect closeBox;                // empty without a close box
  std::vector<ViewSpot> views;      // texts and images
  std::vector<ButtonSpot> buttons;  // in focus order: by row, then column
  int scroll = 0;                   // rows of the content above the part shown
  int contentRows = 0;              // rows of the whole content
};

// The visible windows, back first (the drawing order), laid out together in
// `area` (the screen below the menu bar): as their bounds place them, the
// whole arrangement centred, each kept inside the area. `scrolls` holds each
// window's scroll; the front window's is moved to show its focus.
std::vector<WindowLayout> LayOutWindows(const CellRect& area, std::map<WindowRef, int>& scrolls);
