// The choose dialog while it is up: the browser (nav/NavBrowser.h) and what
// the user does with it. Every rule of its keys and clicks lives here, so
// the dialog browses, opens and chooses the same way in every front end:
//   Return or a double click on a folder opens it, on any other item
//   chooses it; the Choose button chooses the selected item; Backspace and
//   Alt+Up go to the enclosing folder; typing a name moves to the first
//   item that starts with it; '/' or '~' starts a typed path, Ctrl+L an
//   empty one, edited as a line is (Left, Right, Home and End move its
//   caret, Backspace and Delete take the character before or at it), and
//   Return goes to the folder it names or chooses the shown item it names;
//   Ctrl+H shows or hides the items whose names start with '.'; Escape
//   closes the typed path, else cancels. Where the front end shows the
//   places and the path bar (Backend::ShowsPlacesAndPathBar), Tab reaches
//   them too, and the enclosing folder's button: Up and Down move among the
//   places, Left and Right along the path bar, and Return or Space goes to
//   the place or folder there (or up, on the button).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "nav/NavBrowser.h"
#include "nav/NavPlaces.h"
#include "toolbox/KeyPress.h"

class ChooseSession {
 public:
  using Clock = std::chrono::steady_clock;
  // The parts the keyboard focus moves between, in the order of Tab.
  enum class Part { kPlaces, kUp, kPathBar, kPath, kList, kCancel, kChoose };

  // The browser lists its start folder already; the cursor starts on the
  // start selection where it is listed, else on the first item.
  explicit ChooseSession(NavBrowser& browser);

  NavBrowser& Browser() { return mBrowser; }
  const NavBrowser& Browser() const { return mBrowser; }
  Part Focus() const { return mFocus; }
  // The item under the cursor, an index into Browser().items; the selection
  // follows it. Meaningless while nothing is listed.
  size_t Cursor() const { return mCursor; }
  bool PathOpen() const { return mPathOpen; }
  const std::string& PathText() const { return mPath; }
  // Where the typed path's caret stands: a byte offset into PathText(), at
  // the start of a character.
  size_t PathCaret() const { return mPathCaret; }
  bool CanChoose() const { return !mBrowser.selection.empty(); }
  // Counts the listings: it changes whenever the browser has listed a folder
  // anew, so that a view knows to refill itself.
  unsigned Listing() const { return mListing; }
  bool Done() const { return mBrowser.Done(); }
  // The places beside the list (none where the front end shows none), and
  // the one the keyboard is on.
  const std::vector<NavPlace>& Places() const { return mPlaces; }
  size_t PlaceCursor() const { return mPlaceCursor; }
  // The path bar's folders, "/" first and the folder shown last, and the
  // one the keyboard is on.
  std::vector<std::string> PathBarFolders() const;
  size_t PathBarCursor() const { return mBarCursor; }

  // False when the key does nothing here.
  bool Key(const KeyPress& key) { return Key(key, Clock::now()); }
  bool Key(const KeyPress& key, Clock::time_point now);
  // How many items the front end shows at once, for Page Up and Page Down.
  void SetPageRows(size_t rows) { mPageRows = rows == 0 ? 1 : rows; }

  // A click on an item moves the cursor there; a double click is Return on it.
  bool Select(size_t index);
  bool Activate(size_t index);
  bool PressChoose();
  void PressCancel();
  // A folder of the path bar, and the enclosing folder's button.
  bool GoTo(const std::string& folder);
  bool GoUp();
  void SetFocus(Part part);
  // The scripted user's choice of an item by its path, along the dialog's
  // own route: from the root, each folder on the way opened from the list as
  // a user opens it (a package cannot be opened, and what the filter hides is
  // not there to open), ".." going up; then the cursor on the item and Choose.
  // When the route fails, `name` is what could not be opened or chosen.
  enum class Choice { kChosen, kNotAnItemPath, kCannotStart, kCannotOpen, kNotOffered };
  Choice ChooseItemAt(const std::string& path, std::string* name);
  // No input can come any more: the dialog is cancelled.
  void Abandon() { PressCancel(); }

 private:
  void Listed();
  void MoveCursor(long to);
  bool OpenOrChoose(size_t index);
  bool TypeAhead(char32_t c, Clock::time_point now);
  void OpenPath(const std::string& text);
  bool EditPath(const KeyPress& key);
  void ClosePath();
  bool GoToPath();
  bool GoUpKey();
  void ToggleHidden();
  void CycleFocus(int step);
  bool PartKey(const KeyPress& key);
  bool Refuse();

  NavBrowser& mBrowser;
  std::vector<NavPlace> mPlaces;
  bool mShowsBar = false;
  size_t mPlaceCursor = 0;
  size_t mBarCursor = 0;
  Part mFocus = Part::kList;
  size_t mCursor = 0;
  size_t mPageRows = 10;
  unsigned mListing = 0;
  bool mPathOpen = false;
  std::string mPath;
  size_t mPathCaret = 0;
  std::u32string mTyped;
  Clock::time_point mLastTyped{};
};
