// The choose dialog as a modal box titled with the application's name: the
// message, the folder, the path being typed, the listed items and the Cancel
// and Choose buttons. Every key and click goes to the session, which holds
// the rules.
#include <algorithm>

#include "backends/terminal/TerminalBackend.h"
#include "nav/ChooseSession.h"
#include "toolbox/ApplicationInfo.h"
#include "toolbox/ToolboxText.h"

namespace {

using Part = ChooseSession::Part;

struct ChooseLayout {
  CellRect box;
  std::vector<std::wstring> message;
  int folderRow = 0;
  int pathRow = -1;                 // while a path is typed
  int hintRow = -1;                 // where there is room for the keys: their first row
  std::vector<std::wstring> hint;   // the keys, a row each
  CellRect list;                    // the rows inside the list's frame
  std::vector<ButtonSpot> buttons;  // Cancel, Choose
};

// The keys of a hint ("Enter: open   Esc: cancel") in rows of `width`,
// each key whole, at most `rows` of them; the keys that do not fit are left
// out, never cut.
std::vector<std::wstring> HintLines(const std::wstring& hint, int width, size_t rows) {
  const std::wstring gap = L"   ";
  std::vector<std::wstring> lines;
  for (size_t start = 0; start < hint.size();) {
    size_t end = hint.find(gap, start);
    std::wstring key = hint.substr(start, end == std::wstring::npos ? end : end - start);
    start = end == std::wstring::npos ? hint.size() : end + gap.size();
    if (!lines.empty() && TextWidth(lines.back()) + TextWidth(gap) + TextWidth(key) <= width) {
      lines.back() += gap + key;
    } else if (lines.size() < rows && TextWidth(key) <= width) {
      lines.push_back(key);
    } else {
      break;
    }
  }
  return lines;
}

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

// The typed path as a line being edited, in `width` columns: the part that
// holds the caret, cut at the front (and the back) with an ellipsis, and the
// caret drawn reversed on the character it stands before, or after the end.
void DrawPathField(Canvas& canvas, int row, int col, int width, const ChooseSession& session,
                   bool focused) {
  if (width < 3) return;
  const std::string& text = session.PathText();
  size_t caret = session.PathCaret();
  std::wstring after = DecodeUtf8(text.substr(caret));
  // What stands before the caret keeps room for the caret and one more.
  int at = canvas.Text(row, col, FolderText(text.substr(0, caret), width - 2), Style{});
  int caretColumn = col + at;
  canvas.Text(row, caretColumn, FitText(after, width - at), Style{});
  if (!focused) return;
  wchar_t under = after.empty() ? L' ' : after[0];
  canvas.Put(row, caretColumn, under, Style{A_REVERSE, 0});
}

}  // namespace

OSStatus TerminalBackend::RunChooseSession(ChooseSession& session) {
  if (!Ready()) return unimpErr;
  NavBrowser& browser = session.Browser();
  size_t scroll = 0;
  const std::wstring title = DecodeUtf8(ApplicationName());

  auto layOut = [&]() {
    ChooseLayout layout;
    // As tall as the screen below the menu bar allows.
    layout.box = ModalBox(72, std::max(7, LINES - 1));
    int inner = layout.box.width - 4;
    // The rows the frames, the folder, the list's frame and the buttons need
    // come first; the message, the hint and the list share the rest.
    int spare = layout.box.height - 8 - (session.PathOpen() ? 1 : 0);
    layout.message = WrapText(DecodeUtf8(browser.message), inner);
    size_t messageRows = spare >= 6 ? 2 : spare >= 3 ? 1 : 0;
    if (layout.message.size() > messageRows) layout.message.resize(messageRows);
    spare -= static_cast<int>(layout.message.size());
    // The keys of what has the focus (the typed path's while it has it), on
    // two rows where the list keeps three and they need two.
    const char* keys = session.Focus() == Part::kPath ? "Typed path keys" : "Choose dialog keys";
    if (spare >= 3)
      layout.hint = HintLines(DecodeUtf8(ToolboxText(keys)), inner, spare >= 5 ? 2 : 1);
    int hintRows = static_cast<int>(layout.hint.size());
    int row = layout.box.top + 1 + static_cast<int>(layout.message.size());
    layout.folderRow = row++;
    if (session.PathOpen()) layout.pathRow = row++;
    int listTop = row + 1;  // below the list frame's top edge
    int buttonRow = layout.box.Bottom() - 2;
    if (hintRows > 0) layout.hintRow = buttonRow - hintRows;
    int listBottom = buttonRow - 1 - hintRows;  // the list frame's bottom edge
    layout.list = {listTop, layout.box.left + 3, std::max(1, listBottom - listTop),
                   layout.box.width - 6};
    ButtonSpot cancel, choose;
    cancel.label = ButtonLabel(ToolboxText("Cancel"), false);
    choose.label = ButtonLabel(ToolboxText("Choose"), true);
    choose.rect = {buttonRow, layout.box.Right() - 2 - TextWidth(choose.label), 1,
                   TextWidth(choose.label)};
    cancel.rect = {buttonRow, choose.rect.left - 1 - TextWidth(cancel.label), 1,
                   TextWidth(cancel.label)};
    layout.buttons = {cancel, choose};
    PlaceButtonRow(layout.buttons, {buttonRow, layout.box.left + 2, 1, inner});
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
    if (int room = layout.box.width - 10; room > 0 && !title.empty()) {
      std::wstring heading = L" " + FitText(title, room) + L" ";
      canvas.Text(layout.box.top, layout.box.left + (layout.box.width - TextWidth(heading)) / 2,
                  heading, Style{A_BOLD, 0});
    }
    int left = layout.box.left + 2;
    int room = layout.box.width - 4;
    Canvas inside({layout.box.top + 1, left, layout.box.height - 2, room});
    for (size_t i = 0; i < layout.message.size(); ++i)
      inside.Text(layout.box.top + 1 + static_cast<int>(i), left, layout.message[i],
                  Style{A_BOLD, 0});
    std::wstring label = DecodeUtf8(ToolboxText("Folder:")) + L" ";
    int used = inside.Text(layout.folderRow, left, label, Style{});
    inside.Text(layout.folderRow, left + used, FolderText(browser.folder, room - used), Style{});
    // The path being typed, under the folder it is taken from.
    if (layout.pathRow >= 0) {
      std::wstring prompt = DecodeUtf8(ToolboxText("Go to:")) + L" ";
      Style style{focus == Part::kPath ? static_cast<attr_t>(A_BOLD) : A_NORMAL, 0};
      int at = inside.Text(layout.pathRow, left, prompt, style);
      DrawPathField(inside, layout.pathRow, left + at, room - at, session, focus == Part::kPath);
    }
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
    for (size_t i = 0; i < layout.hint.size(); ++i)
      inside.Text(layout.hintRow + static_cast<int>(i), left, layout.hint[i], Style{A_DIM, 0});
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
