// The choose dialog as a modal box over the shared browser: the message, the
// folder, the listed items and the Cancel and Choose buttons. Moving, going
// into folders and choosing all go through the browser, which holds the rules.
#include <wctype.h>

#include <algorithm>
#include <chrono>

#include "backends/terminal/TerminalBackend.h"
#include "nav/NavBrowser.h"

namespace {

// Runs the choose dialog: an overlay draws the browser's folder and items, while a loop turns keys
// and clicks into browser calls until the browser is done or the input is gone. Cursor, scroll
// offset, focus and typed name are locals shared by reference between the loop, its helpers and
// the overlay, so the overlay must be popped before they go out of scope. Helpers that move the
// cursor pass it on to the browser's selection, and drawing then scrolls the list to show it. The
// result stays in the browser; the returned status only tells whether the dialog could run.
enum Focus { kList = 0, kCancelButton = 1, kChooseButton = 2 };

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
  // One column is set aside for the ellipsis. A path of 14 narrow characters in width 10 keeps its
  // last 9.
  int used = 1;
  for (size_t i = text.size(); i-- > 0;) {
    int w = CharWidth(text[i]);
    if (used + w > width) break;
    tail.insert(tail.begin(), text[i]);
    used += w;
  }
  return L"\u2026" + tail;
}

bool StartsWithFolded(const std::wstring& name, const std::wstring& prefix) {
  // Without this test the loop would read past the end of a name shorter than the prefix.
  if (prefix.size() > name.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (towlower(name[i]) != towlower(prefix[i])) return false;
  return true;
}

}  // namespace

OSStatus TerminalBackend::RunChooseSession(NavBrowser& browser) {
  if (!Ready()) return unimpErr;
  size_t cursor = 0;
  size_t scroll = 0;
  int focus = kList;
  std::wstring typed;
  auto lastTyped = std::chrono::steady_clock::now();

  // An existing selection decides where the cursor starts; failing that, the item whose path is
  // the start selection, and otherwise the first item.
  if (!browser.selection.empty()) {
    cursor = browser.selection.front();
  } else if (!browser.startSelection.empty()) {
    for (size_t i = 0; i < browser.items.size(); ++i)
      if (browser.items[i].path == browser.startSelection) cursor = i;
  }
  // The selection follows the cursor (with several allowed, Space adds to it).
  auto selectCursor = [&] {
    // The cursor may be past the end once the items have changed, so it is pulled back to the last
    // one. An empty list leaves it at 0 and selects nothing.
    if (cursor >= browser.items.size())
      cursor = browser.items.empty() ? 0 : browser.items.size() - 1;
    if (!browser.items.empty()) browser.Select({cursor});
  };
  selectCursor();

  auto layOut = [&]() {
    ChooseLayout layout;
    layout.box = ModalBox(72, std::max(10, LINES - 2));
    int inner = layout.box.width - 4;
    layout.message = WrapText(DecodeUtf8(browser.message), inner);
    if (layout.message.size() > 2) layout.message.resize(2);
    int row = layout.box.top + 1;
    row += static_cast<int>(layout.message.size());
    layout.folderRow = row;
    // Row + 1 holds the list frame's top edge, so the items start one row further down.
    int listTop = row + 2;                     // below the list frame's top edge
    // Counting up from the box's bottom come its frame, the buttons, the key hint and the list
    // frame's lower edge. In a box of 22 rows from row 0 with one message line, the items take
    // rows 4 to 17.
    int listBottom = layout.box.Bottom() - 4;  // above its bottom edge and the buttons
    layout.list = {listTop, layout.box.left + 3, std::max(1, listBottom - listTop),
                   layout.box.width - 6};
    int buttonRow = layout.box.Bottom() - 2;
    ButtonSpot cancel, choose;
    cancel.label = ButtonLabel("Cancel", false);
    choose.label = ButtonLabel("Choose", true);
    // The buttons are placed from the right: Choose ends before the blank column inside the frame,
    // and Cancel ends one column before Choose.
    choose.rect = {buttonRow, layout.box.Right() - 2 - TextWidth(choose.label), 1,
                   TextWidth(choose.label)};
    cancel.rect = {buttonRow, choose.rect.left - 1 - TextWidth(cancel.label), 1,
                   TextWidth(cancel.label)};
    layout.buttons = {cancel, choose};
    return layout;
  };

  auto keepInView = [&](const ChooseLayout& layout) {
    size_t rows = static_cast<size_t>(layout.list.height);
    if (cursor < scroll) scroll = cursor;
    // Scrolls just far enough to make the cursor's row the last one: cursor 20 with 14 rows gives
    // 7, showing items 7 to 20.
    if (cursor >= scroll + rows) scroll = cursor - rows + 1;
    // A list that fits has no reason to be scrolled, for instance after going from a long folder
    // into a short one.
    if (browser.items.size() <= rows) scroll = 0;
  };

  mOverlays.push_back([&] {
    ChooseLayout layout = layOut();
    // Must run before the rows are drawn, as they and the arrows read the scroll offset it sets.
    keepInView(layout);
    Canvas canvas(ScreenRect());
    canvas.Fill(layout.box, Style{});
    canvas.Frame(layout.box, Style{A_BOLD, 0});
    canvas.Text(layout.box.top, layout.box.left + 2, L" Choose ", Style{A_BOLD, 0});
    Canvas inside(
        {layout.box.top + 1, layout.box.left + 2, layout.box.height - 2, layout.box.width - 4});
    for (size_t i = 0; i < layout.message.size(); ++i)
      inside.Text(layout.box.top + 1 + static_cast<int>(i), layout.box.left + 2, layout.message[i],
                  Style{A_BOLD, 0});
    std::wstring label = L"Folder: ";
    int used = inside.Text(layout.folderRow, layout.box.left + 2, label, Style{});
    inside.Text(layout.folderRow, layout.box.left + 2 + used,
                FolderText(browser.folder, layout.box.width - 4 - used), Style{});
    CellRect frame{layout.list.top - 1, layout.list.left - 1, layout.list.height + 2,
                   layout.list.width + 2};
    inside.Frame(frame, Style{focus == kList ? static_cast<attr_t>(A_BOLD) : A_NORMAL, 0});
    Canvas list(layout.list);
    if (browser.items.empty())
      list.Text(layout.list.top, layout.list.left + 1, L"(nothing to choose here)",
                Style{A_DIM, 0});
    for (int row = 0; row < layout.list.height; ++row) {
      size_t index = scroll + static_cast<size_t>(row);
      if (index >= browser.items.size()) break;
      bool selected = std::find(browser.selection.begin(), browser.selection.end(), index) !=
                      browser.selection.end();
      Style style;
      // The cursor stays visible as an underline while a button has the focus.
      if (index == cursor) style.attributes = focus == kList ? A_REVERSE : A_UNDERLINE;
      int top = layout.list.top + row;
      // Filling the row first carries the highlight across its full width, not just under the
      // name.
      list.Fill({top, layout.list.left, 1, layout.list.width}, style);
      // The first column is kept for the mark, which is why the name starts one further right and
      // has one column less.
      list.Text(top, layout.list.left, selected && browser.allowMultiple ? L"*" : L" ", style);
      list.Text(top, layout.list.left + 1,
                FitText(ItemLabel(browser.items[index]), layout.list.width - 1), style);
    }
    // The arrows go over the frame's edges, so they must be drawn after it; each shows that items
    // lie hidden on its side.
    if (scroll > 0) inside.Put(frame.top, frame.Right() - 2, L'\u2191', Style{A_BOLD, 0});
    if (scroll + static_cast<size_t>(layout.list.height) < browser.items.size())
      inside.Put(frame.Bottom() - 1, frame.Right() - 2, L'\u2193', Style{A_BOLD, 0});
    inside.Text(layout.box.Bottom() - 3, layout.box.left + 2,
                FitText(L"Enter: open or choose   Backspace: enclosing folder   Esc: cancel",
                        layout.box.width - 4),
                Style{A_DIM, 0});
    // Subtracting 1 turns the focus into an index in the button list, 0 for Cancel and 1 for
    // Choose; -1 marks neither.
    DrawButtons(inside, layout.buttons, focus == kList ? -1 : focus - 1);
  });

  // Enter, a double click or Choose: into a folder the browser can open, or
  // choose the item.
  auto activate = [&] {
    // A folder that won't open isn't an error here: it falls through and is offered to Choose like
    // a file.
    if (cursor < browser.items.size() && browser.items[cursor].isFolder &&
        browser.Open(cursor) == noErr) {
      cursor = 0;
      scroll = 0;
      selectCursor();
      return;
    }
    selectCursor();
    // When the browser refuses the choice, the beep is the only sign and the dialog stays open.
    if (!browser.Choose()) beep();
  };
  auto goUp = [&] {
    // The path is copied before GoUp changes the folder, because its last part names the item to
    // put the cursor on.
    std::string left = browser.folder;
    if (browser.GoUp() != noErr) {
      beep();
      return;
    }
    // Leaving "/a/b" looks for "b". If it isn't listed, Find gives a negative index and the cursor
    // goes to the first item.
    long index = browser.Find(left.substr(left.rfind('/') + 1));
    cursor = index < 0 ? 0 : static_cast<size_t>(index);
    selectCursor();
  };
  auto moveTo = [&](long target) {
    // An empty list would make the upper bound -1, below the lower one, which std::clamp doesn't
    // allow.
    if (browser.items.empty()) return;
    long last = static_cast<long>(browser.items.size()) - 1;
    // Callers may overshoot either end: Up on the first item asks for -1 and stays at 0.
    cursor = static_cast<size_t>(std::clamp(target, 0L, last));
    selectCursor();
  };

  while (!browser.Done()) {
    KeyInput key = ReadModalInput();
    if (key.kind == KeyInput::kGone) {
      browser.Cancel();
      break;
    }
    ChooseLayout layout = layOut();
    // One row less than the list shows, so a row of the old page stays in view: 14 rows move by
    // 13. A list of one row still moves by 1.
    long page = std::max(1, layout.list.height - 1);
    // A space belongs to a name only once one has been started; otherwise it goes on to act as a
    // key below.
    bool typing = key.kind == KeyInput::kCharacter && key.code >= 32 && key.code != 127 &&
                  !(key.code == L' ' && typed.empty());
    if (typing && focus == kList) {
      auto now = std::chrono::steady_clock::now();
      // A pause of more than a second starts a new name.
      if (now - lastTyped > std::chrono::seconds(1)) typed.clear();
      lastTyped = now;
      typed.push_back(static_cast<wchar_t>(key.code));
      // The first item that starts with what was typed; a key that fits none
      // starts a new name.
      long found = -1;
      // The second attempt runs with the last character alone: if "do" is followed by "x" and
      // nothing starts with "dox", the search is repeated for "x".
      for (int attempt = 0; attempt < 2 && found < 0; ++attempt) {
        for (size_t i = 0; i < browser.items.size() && found < 0; ++i)
          if (StartsWithFolded(DecodeUtf8(browser.items[i].name), typed))
            found = static_cast<long>(i);
        if (found < 0) typed = typed.substr(typed.size() - 1);
      }
      if (found >= 0) moveTo(found);
      continue;
    }
    // Any input that isn't typing into the list ends the name, so the next letter starts afresh.
    typed.clear();
    if (IsEscape(key)) {
      browser.Cancel();
    } else if (IsTab(key)) {
      focus = (focus + 1) % 3;
    } else if (IsBackTab(key)) {
      // Adding 2 is one step back among three: the list at 0 goes to Choose at 2.
      focus = (focus + 2) % 3;
    } else if (IsEnter(key) || IsSpace(key)) {
      if (focus == kCancelButton) {
        browser.Cancel();
      } else if (focus == kList && IsSpace(key) && browser.allowMultiple) {
        std::vector<size_t> chosen = browser.selection;
        auto found = std::find(chosen.begin(), chosen.end(), cursor);
        if (found != chosen.end())
          chosen.erase(found);
        else
          chosen.push_back(cursor);
        browser.Select(chosen);
      } else {
        activate();
      }
    } else if (IsBackspace(key)) {
      // Works whichever part has the focus, unlike Left, which goes up only from the list.
      goUp();
    } else if (focus != kList && (IsFunction(key, KEY_LEFT) || IsFunction(key, KEY_RIGHT))) {
      // With two buttons, either arrow simply changes to the other one.
      focus = focus == kCancelButton ? kChooseButton : kCancelButton;
    } else if (IsFunction(key, KEY_UP)) {
      // Up and Down bring the focus back to the list from a button; the page, Home and End keys
      // leave it where it is.
      focus = kList;
      moveTo(static_cast<long>(cursor) - 1);
    } else if (IsFunction(key, KEY_DOWN)) {
      focus = kList;
      moveTo(static_cast<long>(cursor) + 1);
    } else if (IsFunction(key, KEY_PPAGE)) {
      moveTo(static_cast<long>(cursor) - page);
    } else if (IsFunction(key, KEY_NPAGE)) {
      moveTo(static_cast<long>(cursor) + page);
    } else if (IsFunction(key, KEY_HOME)) {
      moveTo(0);
    } else if (IsFunction(key, KEY_END)) {
      moveTo(static_cast<long>(browser.items.size()) - 1);
    } else if (focus == kList && IsFunction(key, KEY_LEFT)) {
      goUp();
    } else if (focus == kList && IsFunction(key, KEY_RIGHT)) {
      // Unlike Enter, Right never chooses: on an item that won't open, nothing happens. The scroll
      // offset needs no reset, since drawing pulls it back to cursor 0.
      if (cursor < browser.items.size() && browser.Open(cursor) == noErr) {
        cursor = 0;
        selectCursor();
      }
    } else if (key.kind == KeyInput::kMouse) {
      if (layout.buttons[0].rect.Contains(key.row, key.col)) {
        browser.Cancel();
      } else if (layout.buttons[1].rect.Contains(key.row, key.col)) {
        activate();
      } else if (layout.list.Contains(key.row, key.col)) {
        focus = kList;
        // The offset is the one the last drawing left, so the index is that of the item seen under
        // the pointer.
        size_t index = scroll + static_cast<size_t>(key.row - layout.list.top);
        // A click on the blank rows below the last item only moves the focus.
        if (index < browser.items.size()) {
          moveTo(static_cast<long>(index));
          // The cursor has already moved to the clicked item, which is the one activate works on.
          if (key.doubleClick) activate();
        }
      }
    }
  }
  mOverlays.pop_back();
  Redraw();
  // Cancelling returns noErr as well, so the caller has to ask the browser what was decided.
  return noErr;
}
