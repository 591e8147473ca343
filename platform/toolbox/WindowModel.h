// What lies behind a window reference, and the list of windows front to back.
#pragma once

#include <Carbon/Carbon.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/EventModel.h"
#include "toolbox/ViewModel.h"

struct OpaqueWindowPtr {
  OpaqueWindowPtr();
  ~OpaqueWindowPtr();
  OpaqueWindowPtr(const OpaqueWindowPtr&) = delete;
  OpaqueWindowPtr& operator=(const OpaqueWindowPtr&) = delete;

  std::string nibName;
  std::string title;
  Rect bounds{0, 0, 0, 0};
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  bool visible = false;
  WindowActivationScope activationScope = kWindowActivationScopeAll;
  std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
  OpaqueControlRef* focus = nullptr;
  OpaqueEventTargetRef target;
  std::unique_ptr<OpaqueControlRef> root;
};

// Every live window, front first.
std::vector<WindowRef>& WindowList();
bool IsLiveWindow(WindowRef window);
// Tells the backend that a visible window's content changed.
void NoteWindowChanged(WindowRef window);
