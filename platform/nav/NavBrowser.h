// The choose dialog's browser, shared by every backend: the current folder,
// the items of it that the program's filter shows, and the selection. A
// backend renders it and moves it only through these operations; the rules
// (what is listed, what can be opened, how many can be chosen) live here.
#pragma once

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

// One listed item: small, since a folder may list a million (its path is
// the browser's folder and its name, NavBrowser::PathOf).
struct NavItem {
  std::string name;  // the file name's bytes, as on disk
  bool isFolder = false;
  // A folder shown and chosen as one item (an application bundle, with
  // kNavSupportPackages): it cannot be opened.
  bool isPackage = false;
  OSType type = 0;
  OSType creator = 0;
};

struct NavBrowser {
  // Set up by the toolbox from the dialog's options.
  std::string message;
  bool allowMultiple = false;
  bool supportPackages = false;
  bool selectDefaultLocation = false;
  std::string startFolder;
  std::string startSelection;  // an item's path to select at the start, or empty
  // Items whose names start with '.' are listed too (still through the filter).
  bool showHidden = false;

  // The state a backend shows.
  std::string folder;
  std::vector<NavItem> items;     // what the filter shows, sorted by name, case-insensitively
  std::vector<size_t> selection;  // indexes into items
  NavUserAction action = kNavUserActionNone;

  // Lists a folder through the filter; the selection is cleared. An error
  // status leaves the browser where it was.
  OSStatus GoTo(const std::string& folderPath);
  // Opens a listed folder; a package cannot be opened (paramErr).
  OSStatus Open(size_t index);
  // Goes to the enclosing folder; at the root it stays.
  OSStatus GoUp();
  // False, changing nothing, for several items when only one may be chosen,
  // or an index out of range.
  bool Select(const std::vector<size_t>& indexes);
  // The index of a listed item by name, or -1.
  long Find(const std::string& name) const;
  // The absolute path of a listed item.
  std::string PathOf(size_t index) const;
  // Ends the session: Choose needs a selection (false without one).
  bool Choose();
  void Cancel();
  bool Done() const { return action != kNavUserActionNone; }

  // How the browser reaches the program's filter; set by the toolbox.
  NavObjectFilterUPP filter = nullptr;
  void* clientData = nullptr;
};
