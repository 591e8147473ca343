// The menu bar opened: one menu dropped down under its title. Moving in the
// open menus is the terminal's own; what an item does is the toolbox's.
#include <algorithm>

#include "backends/terminal/Screen.h"
#include "backends/terminal/TerminalBackend.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"

namespace {

// Both are in screen cells; the box includes its frame.
struct MenuPlace {
  CellRect title;
  CellRect box;
};

MenuPlace PlaceMenu(size_t index) {
  // The bar starts at column 1 and each title takes its width plus a blank on either side. The
  // click test in RunMenus walks the same widths, so the two must change together.
  int col = 1;
  auto& menus = MenuBar();
  for (size_t i = 0; i < index; ++i) col += TextWidth(DecodeUtf8(menus[i]->title)) + 2;
  const OpaqueMenuRef& menu = *menus[index];
  MenuPlace place;
  place.title = {0, col, 1, TextWidth(DecodeUtf8(menu.title)) + 2};
  // A key equivalent adds 5 cells: three blanks and the two of its chord. An item 10 wide with a
  // key needs 15, and the box, with frame and margins, 19.
  int width = 8;
  for (const MenuItem& item : menu.items)
    width = std::max(width, TextWidth(DecodeUtf8(item.text)) + (item.keyEquivalent ? 5 : 0));
  place.box = {1, col - 1, static_cast<int>(menu.items.size()) + 2, width + 4};
  // A box reaching past the right edge moves left; one wider than the screen stays at column 0.
  place.box.left = std::max(0, std::min(place.box.left, COLS - place.box.width));
  return place;
}

bool Selectable(const MenuItem& item) {
  return !item.separator && item.enabled;
}

// The next selectable item from `at` in the direction `step`, or `at`.
int NextItem(const OpaqueMenuRef& menu, int at, int step) {
  int count = static_cast<int>(menu.items.size());
  // The last try comes back to `at` itself. An empty menu makes no try, so there is no division by
  // zero.
  for (int tries = 1; tries <= count; ++tries) {
    // The remainder of a negative number is negative, hence the second one: from 0 upwards in 5
    // items, -1 becomes 4. Starting at -1 going down tries item 0 first.
    int candidate = ((at + step * tries) % count + count) % count;
    if (Selectable(menu.items[candidate])) return candidate;
  }
  return at;
}

void DrawMenu(size_t index, int highlighted) {
  const OpaqueMenuRef& menu = *MenuBar()[index];
  // The place is worked out on each drawing, so it follows the current screen width.
  MenuPlace place = PlaceMenu(index);
  Canvas canvas(ScreenRect());
  canvas.Text(0, place.title.left, L" " + DecodeUtf8(menu.title) + L" ", Style{A_BOLD, 0});
  canvas.Fill(place.box, Style{});
  canvas.Frame(place.box, Style{});
  int inner = place.box.width - 2;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    int row = place.box.top + 1 + static_cast<int>(i);
    if (item.separator) {
      // The tees replace the frame's own cells at both ends, so this must come after Frame.
      canvas.Put(row, place.box.left, L'\u251c', Style{});
      for (int col = 1; col <= inner; ++col)
        canvas.Put(row, place.box.left + col, L'\u2500', Style{});
      canvas.Put(row, place.box.Right() - 1, L'\u2524', Style{});
      continue;
    }
    Style style;
    if (!item.enabled) style.attributes = A_DIM;
    // Added to the dim attribute rather than replacing it; a highlight of -1 matches no row.
    if (static_cast<int>(i) == highlighted) style.attributes |= A_REVERSE;
    // The whole inner row is filled first so that the highlight also covers the blanks around the
    // text.
    canvas.Fill({row, place.box.left + 1, 1, inner}, style);
    canvas.Text(row, place.box.left + 2, FitText(DecodeUtf8(item.text), inner - 2), style);
    if (item.keyEquivalent) {
      std::wstring chord = L"^";
      // A lower case letter is shown as its capital: 'q' gives ^Q.
      chord.push_back(static_cast<wchar_t>(item.keyEquivalent - 'a' + 'A'));
      canvas.Text(row, place.box.Right() - 2 - TextWidth(chord), chord, style);
    }
  }
}

}  // namespace

void TerminalBackend::RunMenus(size_t index) {
  auto& menus = MenuBar();
  if (index >= menus.size()) return;
  int highlighted = -1;
  auto open = [&](size_t which) {
    index = which;
    // The commands' status is brought up to date before the menu is shown.
    InputUpdateMenuStatus(menus[index].get());
    // Starting from -1 finds the first selectable item, or leaves -1 when there is none.
    highlighted = NextItem(*menus[index], -1, 1);
    if (highlighted >= 0 && !Selectable(menus[index]->items[highlighted])) highlighted = -1;
  };
  open(index);
  // The overlay holds references to `index` and `highlighted`, so later changes show at the next
  // drawing. It must be popped before this method returns and those locals are gone.
  mOverlays.push_back([&] { DrawMenu(index, highlighted); });
  MenuRef chosenMenu = nullptr;
  MenuItemIndex chosenItem = 0;
  bool chorded = false;
  KeyPress chord;
  for (bool running = true; running;) {
    KeyInput input = ReadModalInput();
    const KeyPress& key = input.key;
    bool isKey = input.kind == KeyInput::kKey;
    size_t count = menus.size();
    long other = -1;
    // Only Alt without Control picks a menu by its mnemonic; a mnemonic of 0 means the menu has
    // none.
    for (size_t i = 0; isKey && key.alt && !key.control && i < count; ++i) {
      if (key.code == KeyCode::kCharacter && MenuMnemonic(*menus[i]) != 0 &&
          char32_t(MenuMnemonic(*menus[i])) == key.character)
        other = static_cast<long>(i);
    }
    // Lost input has to end the loop, since no later key could close the menu.
    if (input.kind == KeyInput::kGone ||
        (isKey && (key.Is(KeyCode::kEscape) ||
                   (key.code == KeyCode::kFunction && key.function == 10 && !key.alt)))) {
      running = false;
    } else if (other >= 0) {
      open(static_cast<size_t>(other));
    } else if (isKey && key.Is(KeyCode::kLeft)) {
      // Adding count - 1 steps back without the unsigned index going below zero: from 0 of 4 it
      // gives 3.
      open((index + count - 1) % count);
    } else if (isKey && key.Is(KeyCode::kRight)) {
      open((index + 1) % count);
    } else if (isKey && (key.Is(KeyCode::kDown) || key.Is(KeyCode::kTab))) {
      highlighted = NextItem(*menus[index], highlighted, 1);
    } else if (isKey && (key.Is(KeyCode::kUp) || key.Is(KeyCode::kBackTab))) {
      // With nothing highlighted the search starts from 0, so that going up reaches the last item
      // first; from -1 it would skip it.
      highlighted = NextItem(*menus[index], highlighted < 0 ? 0 : highlighted, -1);
    } else if (isKey && (key.Is(KeyCode::kReturn) || key.IsCharacter(U' '))) {
      // The item is tested again because going up in a menu with nothing selectable leaves the
      // highlight at 0.
      if (highlighted >= 0 && Selectable(menus[index]->items[highlighted])) {
        chosenMenu = menus[index].get();
        // The toolbox counts items from 1, the highlight from 0.
        chosenItem = static_cast<MenuItemIndex>(highlighted + 1);
        running = false;
      }
    } else if (isKey && key.control && !key.alt && key.code == KeyCode::kCharacter) {
      // A Control chord closes the menu and is kept until the overlay is gone.
      chord = key;
      chorded = true;
      running = false;
    } else if (input.kind == KeyInput::kMouse) {
      const KeyInput& key = input;
      MenuPlace place = PlaceMenu(index);
      if (key.row == 0) {
        // A click on the bar closes the menu unless it falls on another menu's title, which opens
        // that one instead.
        running = false;
        int col = 1;
        for (size_t i = 0; i < count; ++i) {
          int width = TextWidth(DecodeUtf8(menus[i]->title)) + 2;
          if (key.col >= col && key.col < col + width && i != index) {
            open(i);
            running = true;
          }
          col += width;
        }
      } else if (place.box.Contains(key.row, key.col)) {
        // The frame's top row is taken off: with the box at row 1, a click on row 2 is item 0. The
        // frame's top and bottom give -1 and the item count, which the range test drops, and the
        // menu stays open.
        int item = key.row - place.box.top - 1;
        if (item >= 0 && item < static_cast<int>(menus[index]->items.size()) &&
            Selectable(menus[index]->items[item])) {
          chosenMenu = menus[index].get();
          chosenItem = static_cast<MenuItemIndex>(item + 1);
          running = false;
        }
      } else {
        running = false;
      }
    }
  }
  // The menu leaves the screen before the choice is carried out, so whatever the command draws or
  // reads does not have it on top.
  mOverlays.pop_back();
  Redraw();
  if (chosenMenu != nullptr) {
    if (InputChooseMenuItem(chosenMenu, chosenItem) != noErr) Beep();
  } else if (chorded) {
    InputKey(chord);
  }
}
