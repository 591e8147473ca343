// What lies behind a view or control reference.
#pragma once

#include <Carbon/Carbon.h>

#include <memory>
#include <string>
#include <vector>

#include "events/EventModel.h"

enum class ViewKind {
  kRoot,
  kUserPane,
  kImageView,
  kStaticText,
  kPushButton,
  kProgressBar,    // value between minimum and maximum, or indeterminate
  kScrollingText,  // a read-only text of many lines; value is its first line shown
};

const char* ViewKindName(ViewKind kind);

struct OpaqueControlRef {
  OpaqueControlRef(ViewKind kind, WindowRef owner);
  ~OpaqueControlRef();
  OpaqueControlRef(const OpaqueControlRef&) = delete;
  OpaqueControlRef& operator=(const OpaqueControlRef&) = delete;

  ViewKind kind;
  WindowRef window;
  OpaqueControlRef* parent = nullptr;
  std::vector<std::unique_ptr<OpaqueControlRef>> children;
  ControlID id{0, 0};
  Rect frame{0, 0, 0, 0};  // in the window's content coordinates
  std::string text;        // a static text's text or a button's title, UTF-8
  UInt32 command = 0;
  bool isDefault = false;
  bool isCancel = false;
  bool enabled = true;
  bool visible = true;  // its own flag: a view is shown when it and its parents are
  // A progress bar's or a scrolling text's value and its range.
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
  bool indeterminate = false;
  CGImageRef image = nullptr;  // an image view's picture, retained
  bool scaleToFit = true;
  OpaqueEventTargetRef target;
};

// Every view under (and including) root, in tree order.
void CollectViews(OpaqueControlRef* root, std::vector<OpaqueControlRef*>& out);
// The same without the views that are not shown: hidden, or under a hidden view.
void CollectShownViews(OpaqueControlRef* root, std::vector<OpaqueControlRef*>& out);
// The view on screen under root with that signature (of several, such as
// one in each pane of a window, the one shown), or null.
OpaqueControlRef* FindShownView(OpaqueControlRef* root, UInt32 signature);
// Whether the view and every view above it are visible.
bool IsViewShown(const OpaqueControlRef* view);
