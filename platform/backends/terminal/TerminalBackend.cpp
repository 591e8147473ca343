// The terminal front end's main loop, its windows and its clicks.
#include "backends/terminal/TerminalBackend.h"

#include <algorithm>

#include "backends/terminal/ControlViews.h"
#include "backends/terminal/Image.h"
#include "backends/terminal/Screen.h"
#include "backends/terminal/ScreenWriter.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"
#include "toolbox/ToolboxText.h"
#include "toolbox/WindowModel.h"

// Turns the window and menu models into a screen of character cells, and terminal input into
// toolbox calls. Redraw paints a whole frame, in the order that decides what covers what: windows
// from the back, menu bar, overlays. WaitForInput and PollInput draw first, then give what they
// read to Handle, which passes keys to InputKey and mouse input to HandleClick. Clicks are tested
// against a layout made afresh by LayOut, as drawing does. Once mGone is set, Redraw does nothing
// and both input methods return without reading.
bool TerminalBackend::Ready() {
  return !mGone;
}

void DrawButtons(Canvas& canvas, const std::vector<ButtonSpot>& buttons, int focused) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ButtonSpot& button = buttons[i];
    std::wstring label = button.label;
    Style style;
    if (button.control != nullptr && !button.control->enabled) {
      // Without its brackets, where a terminal cannot dim it.
      style.attributes = A_DIM;
      for (size_t at = 0; at < label.size() && label[at] == L'['; ++at) label[at] = L' ';
      // The brackets become blanks instead of being cut, so the label keeps its width and still
      // covers its cells: "[[OK]]" turns into "  OK  ".
      for (size_t at = label.size(); at-- > 0 && label[at] == L']';) label[at] = L' ';
    } else if (static_cast<int>(i) == focused) {
      style.attributes = A_REVERSE | A_BOLD;
    } else if (label.rfind(L"[[", 0) == 0) {
      // rfind from position 0 can match only at the start, so this is a prefix test.
      style.attributes = A_BOLD;
    }
    canvas.Text(button.rect.top, button.rect.left, label, style);
  }
}

void TerminalBackend::DrawMenuBar() {
  Canvas canvas(ScreenRect());
  canvas.Fill({0, 0, 1, COLS}, Style{A_REVERSE, 0});
  int col = 1;
  for (auto& menu : MenuBar()) {
    std::wstring title = L" " + DecodeUtf8(menu->title) + L" ";
    int width = canvas.Text(0, col, title, Style{A_REVERSE, 0});
    // The letter Alt opens the menu with is underlined.
    if (menu->mnemonic < menu->title.size()) {
      // The mnemonic is a byte offset into the UTF-8 title. Decoding the part before it gives the
      // letter's index, one further on for the leading blank; the column needs TextWidth instead,
      // as a wide character takes two cells.
      std::wstring before = DecodeUtf8(menu->title.substr(0, menu->mnemonic));
      wchar_t letter = title[before.size() + 1];
      canvas.Put(0, col + 1 + TextWidth(before), letter,
                 Style{static_cast<attr_t>(A_REVERSE | A_UNDERLINE), 0});
    }
    col += width;
  }
  std::wstring hint = DecodeUtf8(ToolboxText("Menu keys")) + L" ";
  int hintWidth = TextWidth(hint);
  // The hint is left out where it would crowd the titles: with 80 columns and a hint of 20 it
  // starts at column 60, and is drawn only while col is at most 58.
  if (col + hintWidth + 1 < COLS) canvas.Text(0, COLS - hintWidth, hint, Style{A_REVERSE, 0});
}

std::vector<WindowLayout> TerminalBackend::LayOut() {
  CellRect screen = ScreenRect();
  // Row 0 belongs to the menu bar, so windows are laid out from row 1.
  return LayOutWindows({1, 0, std::max(0, screen.height - 1), screen.width}, mScrolls);
}

void TerminalBackend::DrawWindow(const WindowLayout& layout, bool front, bool over) {
  WindowRef window = layout.window;
  Canvas canvas(ScreenRect());
  // A window over others hides what they drew; the screen is blank below
  // the backmost.
  if (over) canvas.Fill(layout.box, Style{});
  Style frame{front ? static_cast<attr_t>(A_BOLD) : static_cast<attr_t>(A_DIM), 0};
  canvas.Frame(layout.box, frame);
  if (layout.closeBox.width > 0)
    canvas.Text(layout.closeBox.top, layout.closeBox.left, L"[x]", frame);
  // With the two blanks added below, the title takes at most eight columns less than the box: in a
  // box of 40 it is cut to 30, fills 32 and starts four columns in.
  int titleRoom = layout.box.width - 10;
  if (titleRoom > 0) {
    std::wstring title = L" " + FitText(DecodeUtf8(window->title), titleRoom) + L" ";
    int left = layout.box.left + (layout.box.width - TextWidth(title)) / 2;
    canvas.Text(layout.box.top, left, title, frame);
  }
  // A content taller than the window is scrolled: arrows on the frame say
  // there is more above or below.
  int right = layout.box.Right() - 1;
  if (layout.scroll > 0) canvas.Put(layout.content.top, right, L'\u2191', frame);
  // With 20 rows of content in a window of 10, the arrow shows up to scroll 9 and goes at 10, when
  // the last row is in view.
  if (layout.scroll + layout.content.height < layout.contentRows)
    canvas.Put(layout.content.Bottom() - 1, right, L'\u2193', frame);

  Canvas content(layout.content);
  for (const ViewSpot& spot : layout.views) {
    const OpaqueControlRef& view = *spot.view;
    switch (view.kind) {
      case ViewKind::kProgressBar:
        DrawProgressBar(content, spot.rect, spot.view);
        break;
      case ViewKind::kScrollingText:
        DrawScrollingText(content, spot.rect, spot.view, front && window->focus == spot.view);
        break;
      case ViewKind::kImageView:
        DrawImage(content, spot.picture, spot.rect, view.image);
        break;
      case ViewKind::kStaticText:
        DrawStaticText(content, spot.rect, spot.view);
        break;
      default:
        break;
    }
  }
  int focused = -1;
  if (front) {
    for (size_t i = 0; i < layout.buttons.size(); ++i)
      if (layout.buttons[i].control == window->focus) focused = static_cast<int>(i);
  }
  DrawButtons(content, layout.buttons, focused);
}

void TerminalBackend::Redraw() {
  if (!Ready()) return;
  ScreenBeginFrame();
  erase();
  // While an alert, the choose dialog or the menus are up, they have the
  // keyboard: no window behind them shows a focus.
  std::vector<WindowLayout> layouts = LayOut();
  for (size_t i = 0; i < layouts.size(); ++i)
    DrawWindow(layouts[i], mOverlays.empty() && i + 1 == layouts.size(), i > 0);
  DrawMenuBar();
  for (auto& overlay : mOverlays) overlay();
  ScreenRefresh();
}

void TerminalBackend::Beep() {
  if (Ready()) beep();
}

void TerminalBackend::HandleClick(const KeyInput& key) {
  if (key.row == 0) {
    int col = 1;
    for (size_t i = 0; i < MenuBar().size(); ++i) {
      // Has to match the spacing in DrawMenuBar: titles start at column 1 with a blank on either
      // side, so "File" takes columns 1 to 6 and the next title begins at 7.
      int width = TextWidth(DecodeUtf8(MenuBar()[i]->title)) + 2;
      if (key.col >= col && key.col < col + width) {
        RunMenus(i);
        return;
      }
      col += width;
    }
    return;
  }
  std::vector<WindowLayout> layouts = LayOut();
  // Counts down from the front window, so where boxes overlap the one on top gets the click.
  for (size_t i = layouts.size(); i-- > 0;) {
    const WindowLayout& layout = layouts[i];
    if (!layout.box.Contains(key.row, key.col)) continue;
    // A click on a window further back only selects it; the button or close box under the pointer
    // is not acted on.
    if (i + 1 != layouts.size()) {
      InputSelectWindow(layout.window);
      Redraw();
      return;
    }
    if (layout.closeBox.Contains(key.row, key.col)) {
      InputCloseWindow(layout.window);
      return;
    }
    for (const ButtonSpot& spot : layout.buttons) {
      // The content test keeps a button whose rect reaches past the content area from taking
      // clicks there. A disabled button is passed over, and the click then ends without effect.
      if (!spot.rect.Contains(key.row, key.col) || !layout.content.Contains(key.row, key.col) ||
          !spot.control->enabled)
        continue;
      InputClickControl(spot.control);
      return;
    }
    return;
  }
}

// False means that no more input can come, and the event loop stops on it.
bool TerminalBackend::WaitForInput() {
  if (!Ready()) return false;
  Redraw();
  return Handle(ReadInput());
}

void TerminalBackend::PollInput() {
  if (!Ready()) return;
  Redraw();
  for (;;) {
    KeyInput key = ReadInput(false);
    // Takes inputs until none is waiting or the terminal is gone, with a redraw after each one
    // handled.
    if (key.kind == KeyInput::kNone || !Handle(key)) return;
    Redraw();
  }
}

void TerminalBackend::HandOverTerminal() {
  ScreenStop();
}

bool TerminalBackend::Handle(const KeyInput& key) {
  switch (key.kind) {
    case KeyInput::kNone:
      return true;
    case KeyInput::kGone:
      mGone = true;
      return false;
    case KeyInput::kResize:
      Redraw();
      return true;
    case KeyInput::kMouse:
      HandleClick(key);
      return true;
    case KeyInput::kKey:
      InputKey(key.key);
      return true;
  }
  return true;
}

CellRect TerminalBackend::ModalBox(int width, int height) {
  CellRect over = ScreenRect();
  std::vector<WindowLayout> layouts = LayOut();
  if (!layouts.empty()) over = layouts.back().box;
  CellRect screen = ScreenRect();
  // Shrinking to the screen first keeps the limits below from going negative.
  width = std::min(width, screen.width);
  height = std::min(height, screen.height);
  CellRect box{over.top + (over.height - height) / 2, over.left + (over.width - width) / 2, height,
               width};
  // Row 0 is used only by a box as tall as the screen, so the menu bar otherwise stays visible. On
  // a 24-row screen, a box of 12 rows over a window at row 1 with 10 rows centres at row 0 and is
  // moved to 1.
  box.top =
      std::max(std::min(1, screen.height - height), std::min(box.top, screen.Bottom() - height));
  box.left = std::max(0, std::min(box.left, screen.Right() - width));
  return box;
}

KeyInput TerminalBackend::ReadModalInput() {
  for (;;) {
    Redraw();
    KeyInput key = ReadInput();
    // Handle does not see modal input, so the loss of the terminal is recorded here too; the key
    // is still returned, for the session to act on.
    if (key.kind == KeyInput::kGone) mGone = true;
    if (key.kind != KeyInput::kResize) return key;
  }
}
