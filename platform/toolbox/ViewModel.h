// What lies behind a view or control reference.
#pragma once

#include <Carbon/Carbon.h>

#include <memory>
#include <string>
#include <vector>

#include "events/EventModel.h"

enum class ViewKind { kRoot, kUserPane, kImageView, kStaticText, kPushButton };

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
  CGImageRef image = nullptr;  // an image view's picture, retained
  bool scaleToFit = true;
  OpaqueEventTargetRef target;
};

// Every view under (and including) root, in tree order.
void CollectViews(OpaqueControlRef* root, std::vector<OpaqueControlRef*>& out);
