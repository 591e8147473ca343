// The rules of the choose dialog's keys and clicks, over its browser.
#include "nav/ChooseSession.h"

#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>

#include "Unicode.h"
#include "files/FileTable.h"
#include "files/Folders.h"
#include "toolbox/Backend.h"

namespace {

// How long a pause ends a typed name: the next key starts a new one.
constexpr auto kTypeAheadPause = std::chrono::seconds(1);

// Case folded for comparing names: ASCII and the Latin-1 letters whatever
// the locale, the rest as the locale folds them.
char32_t Folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return static_cast<char32_t>(towlower(static_cast<wint_t>(c)));
}

// Whether a name (bytes, maybe not UTF-8) starts with the typed characters,
// case folded.
bool StartsWith(const std::string& name, const std::u32string& typed) {
  size_t offset = 0;
  for (char32_t wanted : typed) {
    if (offset >= name.size()) return false;
    if (Folded(host::DecodeUTF8Lenient(name, offset)) != Folded(wanted)) return false;
  }
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The offset of the character before or after `at` in a UTF-8 text.
size_t PreviousCharacter(const std::string& text, size_t at) {
  while (at > 0 && IsContinuation(text[--at])) {
  }
  return at;
}

size_t NextCharacter(const std::string& text, size_t at) {
  if (at < text.size()) ++at;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

}  // namespace

ChooseSession::ChooseSession(NavBrowser& browser) : mBrowser(browser) {
  mShowsBar = CurrentBackend().ShowsPlacesAndPathBar();
  if (mShowsBar) mPlaces = NavPlaces();
  Listed();
  for (size_t i = 0; i < browser.items.size(); ++i) {
    if (!browser.startSelection.empty() && browser.PathOf(i) == browser.startSelection)
      MoveCursor(static_cast<long>(i));
  }
}

void ChooseSession::Listed() {
  ++mListing;
  mCursor = 0;
  mBarCursor = PathBarFolders().size() - 1;
  // The enclosing folder's button cannot be pressed at the root.
  if (mFocus == Part::kUp && mBrowser.folder == "/") mFocus = Part::kList;
  mTyped.clear();
  MoveCursor(0);
}

void ChooseSession::MoveCursor(long to) {
  if (mBrowser.items.empty()) {
    mCursor = 0;
    mBrowser.selection.clear();
    return;
  }
  long last = static_cast<long>(mBrowser.items.size()) - 1;
  mCursor = static_cast<size_t>(std::clamp(to, 0L, last));
  mBrowser.Select({mCursor});
}

bool ChooseSession::Refuse() {
  CurrentBackend().Beep();
  return false;
}

bool ChooseSession::Select(size_t index) {
  if (Done() || index >= mBrowser.items.size()) return false;
  mFocus = Part::kList;
  mTyped.clear();
  MoveCursor(static_cast<long>(index));
  return true;
}

bool ChooseSession::Activate(size_t index) {
  return Select(index) && OpenOrChoose(index);
}

// A folder the browser can open is opened (one it cannot read stays as it
// is); any other item is chosen.
bool ChooseSession::OpenOrChoose(size_t index) {
  if (index >= mBrowser.items.size()) return Refuse();
  const NavItem& item = mBrowser.items[index];
  if (item.isFolder && !(item.isPackage && mBrowser.supportPackages)) {
    if (mBrowser.Open(index) != noErr) return Refuse();
    Listed();
    return true;
  }
  MoveCursor(static_cast<long>(index));
  return mBrowser.Choose() || Refuse();
}

bool ChooseSession::PressChoose() {
  if (Done()) return false;
  return mBrowser.Choose() || Refuse();
}

void ChooseSession::PressCancel() {
  if (!Done()) mBrowser.Cancel();
}

bool ChooseSession::GoTo(const std::string& folder) {
  if (Done()) return false;
  if (mBrowser.GoTo(folder) != noErr) return Refuse();
  Listed();
  return true;
}

bool ChooseSession::GoUp() {
  if (Done()) return false;
  std::string left = mBrowser.folder;
  if (left == "/" || left.empty()) return Refuse();
  if (mBrowser.GoUp() != noErr) return Refuse();
  Listed();
  long index = mBrowser.Find(LeafName(left));
  if (index >= 0) MoveCursor(index);
  return true;
}

void ChooseSession::SetFocus(Part part) {
  if (part == Part::kPath && !mPathOpen) return;
  bool bar = part == Part::kPlaces || part == Part::kUp || part == Part::kPathBar;
  if (bar && !mShowsBar) return;
  mFocus = part;
}

std::vector<std::string> ChooseSession::PathBarFolders() const {
  std::vector<std::string> folders{"/"};
  std::string prefix;
  const std::string& folder = mBrowser.folder;
  for (size_t at = 0; at < folder.size();) {
    size_t end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    if (end > at) {
      prefix += "/" + folder.substr(at, end - at);
      folders.push_back(prefix);
    }
    at = end + 1;
  }
  return folders;
}

void ChooseSession::CycleFocus(int step) {
  std::vector<Part> order;
  if (mShowsBar) {
    if (!mPlaces.empty()) order.push_back(Part::kPlaces);
    if (mBrowser.folder != "/") order.push_back(Part::kUp);
    order.push_back(Part::kPathBar);
  }
  if (mPathOpen) order.push_back(Part::kPath);
  order.insert(order.end(), {Part::kList, Part::kCancel});
  // A disabled button takes no focus.
  if (CanChoose()) order.push_back(Part::kChoose);
  auto at = std::find(order.begin(), order.end(), mFocus);
  long index = at == order.end() ? 0 : at - order.begin();
  long count = static_cast<long>(order.size());
  mFocus = order[static_cast<size_t>((index + step + count) % count)];
}

bool ChooseSession::TypeAhead(char32_t c, Clock::time_point now) {
  if (now - mLastTyped > kTypeAheadPause) mTyped.clear();
  mLastTyped = now;
  if (mTyped.empty() && (c == U'/' || c == U'~')) {
    std::string start;
    host::AppendUTF8(start, c);
    OpenPath(start);
    return true;
  }
  mFocus = Part::kList;
  mTyped.push_back(c);
  // The first item that starts with what was typed; a key that fits none
  // starts a new name with it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (size_t i = 0; i < mBrowser.items.size(); ++i) {
      if (!StartsWith(mBrowser.items[i].name, mTyped)) continue;
      MoveCursor(static_cast<long>(i));
      return true;
    }
    mTyped = std::u32string(1, c);
  }
  return Refuse();
}

void ChooseSession::OpenPath(const std::string& text) {
  mPathOpen = true;
  mPath = text;
  mPathCaret = mPath.size();
  mFocus = Part::kPath;
  mTyped.clear();
}

void ChooseSession::ClosePath() {
  mPathOpen = false;
  mPath.clear();
  mPathCaret = 0;
  if (mFocus == Part::kPath) mFocus = Part::kList;
}

// The keys that edit a line of text.
static bool EditsLine(const KeyPress& key) {
  return key.IsText() || key.Is(KeyCode::kLeft) || key.Is(KeyCode::kRight) ||
         key.Is(KeyCode::kHome) || key.Is(KeyCode::kEnd) || key.Is(KeyCode::kBackspace) ||
         key.Is(KeyCode::kDelete);
}

// One of those keys on the typed path, at its caret.
bool ChooseSession::EditPath(const KeyPress& key) {
  if (key.IsText()) {
    std::string character;
    host::AppendUTF8(character, key.character);
    mPath.insert(mPathCaret, character);
    mPathCaret += character.size();
    return true;
  }
  size_t to = mPathCaret;
  if (key.Is(KeyCode::kLeft) || key.Is(KeyCode::kBackspace)) {
    to = PreviousCharacter(mPath, mPathCaret);
  } else if (key.Is(KeyCode::kRight) || key.Is(KeyCode::kDelete)) {
    to = NextCharacter(mPath, mPathCaret);
  } else if (key.Is(KeyCode::kHome)) {
    to = 0;
  } else {
    to = mPath.size();
  }
  // Nothing before the caret to take or go to, or nothing after it.
  if (to == mPathCaret) return Refuse();
  if (key.Is(KeyCode::kBackspace) || key.Is(KeyCode::kDelete)) {
    size_t from = std::min(to, mPathCaret);
    mPath.erase(from, std::max(to, mPathCaret) - from);
    to = from;
  }
  mPathCaret = to;
  return true;
}

// The typed path, taken from the home folder after '~' and from the shown
// folder when it is relative: a folder is gone to; an item the dialog shows
// in its folder is chosen (a folder among them opened).
bool ChooseSession::GoToPath() {
  std::string text = mPath;
  if (text.empty()) return Refuse();
  if (text == "~" || text.rfind("~/", 0) == 0) {
    std::string home = HomeFolderPath();
    if (home.empty()) return Refuse();
    text = home + text.substr(1);
  } else if (text[0] != '/') {
    text = mBrowser.folder + "/" + text;
  }
  std::string target = NormalizePath(text.c_str());
  if (target.empty()) return Refuse();
  std::string before = mBrowser.folder;
  size_t cursorBefore = mCursor;
  if (target != "/" && mBrowser.GoTo(ParentPath(target)) == noErr) {
    long index = mBrowser.Find(LeafName(target));
    if (index >= 0) {
      Listed();
      ClosePath();
      return OpenOrChoose(static_cast<size_t>(index));
    }
  }
  if (IsFolder(target) && mBrowser.GoTo(target) == noErr) {
    Listed();
    ClosePath();
    return true;
  }
  // Nothing there to go to or choose: the dialog stays where it was.
  if (mBrowser.folder != before && mBrowser.GoTo(before) == noErr) {
    Listed();
    MoveCursor(static_cast<long>(cursorBefore));
  }
  return Refuse();
}

bool ChooseSession::GoUpKey() {
  mTyped.clear();
  return GoUp();
}

void ChooseSession::ToggleHidden() {
  std::string at = mCursor < mBrowser.items.size() ? mBrowser.items[mCursor].name : std::string();
  mBrowser.showHidden = !mBrowser.showHidden;
  if (mBrowser.GoTo(mBrowser.folder) != noErr) return;
  Listed();
  long index = mBrowser.Find(at);
  if (index >= 0) MoveCursor(index);
}

// A row of `count` things the keyboard moves along: `back` and `forward`
// step, Home and End go to either end. Answers -1 for a key that is not
// one of those, the new place otherwise (past either end: `count`).
static long MoveAlong(const KeyPress& key, KeyCode back, KeyCode forward, size_t at, size_t count) {
  long to = static_cast<long>(at);
  if (key.Is(back)) return to == 0 ? static_cast<long>(count) : to - 1;
  if (key.Is(forward)) return to + 1;
  if (key.Is(KeyCode::kHome)) return 0;
  if (key.Is(KeyCode::kEnd)) return static_cast<long>(count) - 1;
  return -1;
}

// The keys of the places, the enclosing folder's button and the path bar;
// false for a key they leave to the rest of the dialog. A press that cannot
// go where it asks has been refused (a beep) and is taken all the same.
bool ChooseSession::PartKey(const KeyPress& key) {
  bool press = key.Is(KeyCode::kReturn) || key.IsCharacter(U' ');
  size_t* cursor = nullptr;
  long to = -1;
  switch (mFocus) {
    case Part::kPlaces:
      if (press) {
        GoTo(mPlaces[mPlaceCursor].path);
        return true;
      }
      cursor = &mPlaceCursor;
      to = MoveAlong(key, KeyCode::kUp, KeyCode::kDown, mPlaceCursor, mPlaces.size());
      if (to >= static_cast<long>(mPlaces.size())) return Refuse();
      break;
    case Part::kUp:
      if (press) GoUp();
      return press;
    case Part::kPathBar: {
      std::vector<std::string> folders = PathBarFolders();
      if (press) {
        if (folders[mBarCursor] != mBrowser.folder) GoTo(folders[mBarCursor]);
        return true;
      }
      cursor = &mBarCursor;
      to = MoveAlong(key, KeyCode::kLeft, KeyCode::kRight, mBarCursor, folders.size());
      if (to >= static_cast<long>(folders.size())) return Refuse();
      break;
    }
    default:
      return false;
  }
  if (to < 0) return false;
  *cursor = static_cast<size_t>(to);
  return true;
}

bool ChooseSession::Key(const KeyPress& key, Clock::time_point now) {
  if (Done()) return false;
  if (PartKey(key)) return true;
  if (mFocus == Part::kPath) {
    if (EditsLine(key)) return EditPath(key);
    if (key.Is(KeyCode::kReturn)) return GoToPath();
    if (key.Is(KeyCode::kEscape)) {
      ClosePath();
      return true;
    }
  }
  if (key.IsControl('l')) {
    OpenPath(std::string());
    return true;
  }
  if (key.IsControl('h')) {
    ToggleHidden();
    return true;
  }
  if (key.IsAlt(KeyCode::kUp)) return GoUpKey();
  if (key.Is(KeyCode::kEscape)) {
    PressCancel();
    return true;
  }
  if (key.Is(KeyCode::kTab) || key.Is(KeyCode::kBackTab)) {
    CycleFocus(key.Is(KeyCode::kTab) ? 1 : -1);
    return true;
  }
  if (key.Is(KeyCode::kReturn)) {
    switch (mFocus) {
      case Part::kCancel:
        PressCancel();
        return true;
      case Part::kChoose:
        return PressChoose();
      default:
        mTyped.clear();
        return OpenOrChoose(mCursor);
    }
  }
  if (key.IsCharacter(U' ')) {
    if (mFocus == Part::kCancel) {
      PressCancel();
      return true;
    }
    if (mFocus == Part::kChoose) return PressChoose();
    // Within a typed name a blank is part of it; else it does nothing.
    if (mTyped.empty() || now - mLastTyped > kTypeAheadPause) return false;
    return TypeAhead(U' ', now);
  }
  if (key.IsText()) return TypeAhead(key.character, now);
  if (key.Is(KeyCode::kBackspace)) return GoUpKey();
  if ((key.Is(KeyCode::kLeft) || key.Is(KeyCode::kRight)) &&
      (mFocus == Part::kCancel || mFocus == Part::kChoose)) {
    if (!CanChoose()) return Refuse();
    mFocus = mFocus == Part::kCancel ? Part::kChoose : Part::kCancel;
    return true;
  }
  long page = static_cast<long>(mPageRows > 1 ? mPageRows - 1 : 1);
  long cursor = static_cast<long>(mCursor);
  long last = static_cast<long>(mBrowser.items.size()) - 1;
  long to;
  if (key.Is(KeyCode::kUp)) {
    to = cursor - 1;
  } else if (key.Is(KeyCode::kDown)) {
    to = cursor + 1;
  } else if (key.Is(KeyCode::kPageUp)) {
    to = cursor - page;
  } else if (key.Is(KeyCode::kPageDown)) {
    to = cursor + page;
  } else if (key.Is(KeyCode::kHome)) {
    to = 0;
  } else if (key.Is(KeyCode::kEnd)) {
    to = last;
  } else {
    return false;
  }
  mFocus = Part::kList;
  mTyped.clear();
  MoveCursor(to);
  return true;
}

ChooseSession::Choice ChooseSession::ChooseItemAt(const std::string& path, std::string* name) {
  std::vector<std::string> route;
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty() && component != ".") route.push_back(component);
    start = end + 1;
  }
  if (path.empty() || path[0] != '/' || route.empty() || route.back() == "..")
    return Choice::kNotAnItemPath;
  if (!GoTo("/")) return Choice::kCannotStart;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    if (route[i] == "..") {
      GoUp();
      continue;
    }
    long index = mBrowser.Find(route[i]);
    const NavItem* item = index < 0 ? nullptr : &mBrowser.items[static_cast<size_t>(index)];
    bool opens =
        item != nullptr && item->isFolder && !(item->isPackage && mBrowser.supportPackages);
    if (!opens || !Activate(static_cast<size_t>(index))) {
      *name = route[i];
      return Choice::kCannotOpen;
    }
  }
  long index = mBrowser.Find(route.back());
  if (index < 0 || !Select(static_cast<size_t>(index)) || !PressChoose()) {
    *name = route.back();
    return Choice::kNotOffered;
  }
  return Choice::kChosen;
}
