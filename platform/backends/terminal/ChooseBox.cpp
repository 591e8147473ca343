// The choose dialog as a modal box over its session: the message, the
// folder (or the typed path), the listed items and the Cancel and Choose
// buttons. Every key and click goes to the session, which holds the rules.
#include <algorithm>

#include "backends/terminal/TerminalBackend.h"
#include "nav/ChooseSession.h"
#include "toolbox/ToolboxText.h"

namespace {

using Part = ChooseSession::Part;

struct ChooseLayout {
  CellRect box;
  std::vector<std::wstring> message;
  int folderRow = 0;
  CellRect list;                    // the rows inside the list's frame
  std::vector<ButtonSpot> buttons;  // Cancel, Choose
};

std::wstring ItemLabel(const NavItem& item) {
  std::wstring name = DecodeUtf8(item.name);
  return item.isFolder && !item.isPackage ? name + L"/" : name;
}

// The folder's path cut at the front when it is too long.
std::wstring FolderText(const std::string& folder, int width) {
  std::wstring text = DecodeUtf8(folder);
  if (TextWidth(text) <= width) return text;
  std::wstring tail;
  int used = 1;
  for (size_t i = text.size(); i-- > 0;) {
    int w = CharWidth(text[i]);
    if (used + w > width) break;
    tail.insert(tail.begin(), text[i]);
    used += w;
  }
  return L"\u2026" + tail;
}

}  // namespace

OSStatus TerminalBackend::RunChooseSession(ChooseSession& session) {
  if (!Ready()) return unimpErr;
  NavBrowser& browser = session.Browser();
  size_t scroll = 0;

  auto layOut = [&]() {
    ChooseLayout layout;
    layout.box = ModalBox(72, std::max(10, LINES - 2));
    int inner = layout.box.width - 4;
    layout.message = WrapText(DecodeUtf8(browser.message), inner);
    if (layout.message.size() > 2) layout.message.resize(2);
    int row = layout.box.top + 1;
    row += static_cast<int>(layout.message.size());
    layout.folderRow = row;
    int listTop = row + 2;                     // below the list frame's top edge
    int listBottom = layout.box.Bottom() - 4;  // above its bottom edge and the buttons
    layout.list = {listTop, layout.box.left + 3, std::max(1, listBottom - listTop),
                   layout.box.width - 6};
    int buttonRow = layout.box.Bottom() - 2;
    ButtonSpot cancel, choose;
    cancel.label = ButtonLabel(ToolboxText("Cancel"), false);
    choose.label = ButtonLabel(ToolboxText("Choose"), true);
    choose.rect = {buttonRow, layout.box.Right() - 2 - TextWidth(choose.label), 1,
                   TextWidth(choose.label)};
    cancel.rect = {buttonRow, choose.rect.left - 1 - TextWidth(cancel.label), 1,
                   TextWidth(cancel.label)};
    layout.buttons = {cancel, choose};
    return layout;
  };

  auto keepInView = [&](const ChooseLayout& layout) {
    size_t rows = static_cast<size_t>(layout.list.height);
    size_t cursor = session.Cursor();
    if (cursor < scroll) scroll = cursor;
    if (cursor >= scroll + rows) scroll = cursor - rows + 1;
    if (browser.items.size() <= rows) scroll = 0;
  };

  mOverlays.push_back([&] {
    ChooseLayout layout = layOut();
    session.SetPageRows(static_cast<size_t>(layout.list.height));
    keepInView(layout);
    Part focus = session.Focus();
    Canvas canvas(ScreenRect());
    canvas.Fill(layout.box, Style{});
    canvas.Frame(layout.box, Style{A_BOLD, 0});
    canvas.Text(layout.box.top, layout.box.left + 2,
                L" " + DecodeUtf8(ToolboxText("Choose")) + L" ", Style{A_BOLD, 0});
    Canvas inside(
        {layout.box.top + 1, layout.box.left + 2, layout.box.height - 2, layout.box.width - 4});
    for (size_t i = 0; i < layout.message.size(); ++i)
      inside.Text(layout.box.top + 1 + static_cast<int>(i), layout.box.left + 2, layout.message[i],
                  Style{A_BOLD, 0});
    int room = layout.box.width - 4;
    std::wstring label = DecodeUtf8(ToolboxText("Folder:")) + L" ";
    int used = inside.Text(layout.folderRow, layout.box.left + 2, label, Style{});
    inside.Text(layout.folderRow, layout.box.left + 2 + used,
                FolderText(browser.folder, room - used), Style{});
    CellRect frame{layout.list.top - 1, layout.list.left - 1, layout.list.height + 2,
                   layout.list.width + 2};
    inside.Frame(frame, Style{focus == Part::kList ? static_cast<attr_t>(A_BOLD) : A_NORMAL, 0});
    Canvas list(layout.list);
    if (browser.items.empty())
      list.Text(layout.list.top, layout.list.left + 1,
                DecodeUtf8(ToolboxText("Nothing to choose here")), Style{A_DIM, 0});
    for (int row = 0; row < layout.list.height; ++row) {
      size_t index = scroll + static_cast<size_t>(row);
      if (index >= browser.items.size()) break;
      Style style;
      if (index == session.Cursor())
        style.attributes = focus == Part::kList ? A_REVERSE : A_UNDERLINE;
      int top = layout.list.top + row;
      list.Fill({top, layout.list.left, 1, layout.list.width}, style);
      list.Text(top, layout.list.left + 1,
                FitText(ItemLabel(browser.items[index]), layout.list.width - 1), style);
    }
    if (scroll > 0) inside.Put(frame.top, frame.Right() - 2, L'\u2191', Style{A_BOLD, 0});
    if (scroll + static_cast<size_t>(layout.list.height) < browser.items.size())
      inside.Put(frame.Bottom() - 1, frame.Right() - 2, L'\u2193', Style{A_BOLD, 0});
    // Below the list: the path being typed, with its cursor; else the keys.
    int hintRow = layout.box.Bottom() - 3;
    if (session.PathOpen()) {
      std::wstring prompt = DecodeUtf8(ToolboxText("Go to:")) + L" ";
      Style style{focus == Part::kPath ? static_cast<attr_t>(A_BOLD) : A_NORMAL, 0};
      int at = inside.Text(hintRow, layout.box.left + 2, prompt, style);
      at += inside.Text(hintRow, layout.box.left + 2 + at,
                        FolderText(session.PathText(), room - at - 1), Style{});
      if (focus == Part::kPath)
        inside.Put(hintRow, layout.box.left + 2 + at, L' ', Style{A_REVERSE, 0});
    } else {
      inside.Text(hintRow, layout.box.left + 2,
                  FitText(DecodeUtf8(ToolboxText("Choose dialog keys")), room), Style{A_DIM, 0});
    }
    int focused = focus == Part::kCancel ? 0 : focus == Part::kChoose ? 1 : -1;
    DrawButtons(inside, layout.buttons, focused);
  });

  while (!session.Done()) {
    KeyInput input = ReadModalInput();
    if (input.kind == KeyInput::kGone) {
      session.Abandon();
      break;
    }
    if (input.kind == KeyInput::kKey) {
      session.Key(input.key);
      continue;
    }
    if (input.kind != KeyInput::kMouse) continue;
    ChooseLayout layout = layOut();
    if (layout.buttons[0].rect.Contains(input.row, input.col)) {
      session.PressCancel();
    } else if (layout.buttons[1].rect.Contains(input.row, input.col)) {
      session.PressChoose();
    } else if (layout.list.Contains(input.row, input.col)) {
      size_t index = scroll + static_cast<size_t>(input.row - layout.list.top);
      if (input.doubleClick)
        session.Activate(index);
      else
        session.Select(index);
    }
  }
  mOverlays.pop_back();
  Redraw();
  return noErr;
}
