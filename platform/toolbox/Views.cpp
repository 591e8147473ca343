// Views: the tree under a window's root, and finding views by ID.
#include "Counters.h"
#include "Faults.h"
#include "toolbox/WindowModel.h"

// Flattens a window's tree of views into parent-first lists and answers lookups from them. The
// searches by ID and by signature collect the subtree first and take the first match, so among
// duplicates the earliest in tree order wins. Parents own their children; the lists and results
// are bare pointers, valid only while the tree stands. Lookups that start from a window check that
// it is live before reading its root.
const char* ViewKindName(ViewKind kind) {
  switch (kind) {
    case ViewKind::kRoot:
      return "root";
    case ViewKind::kUserPane:
      return "pane";
    case ViewKind::kImageView:
      return "image";
    case ViewKind::kStaticText:
      return "text";
    case ViewKind::kPushButton:
      return "button";
    case ViewKind::kProgressBar:
      return "progress";
    case ViewKind::kScrollingText:
      return "scrolltext";
  }
  return "view";
}

OpaqueControlRef::OpaqueControlRef(ViewKind viewKind, WindowRef owner)
    : kind(viewKind), window(owner), target(nullptr, this) {
  // The target's parent is the owning window's target, not the parent view's; without a window it
  // is the application's.
  target.parent = owner != nullptr ? &owner->target : GetApplicationEventTarget();
}

OpaqueControlRef::~OpaqueControlRef() {
  // CFRelease must not be given null, and a view may have no picture.
  if (image != nullptr) CFRelease(image);
}

void CollectViews(OpaqueControlRef* root, std::vector<OpaqueControlRef*>& out) {
  if (root == nullptr) return;
  out.push_back(root);
  for (auto& child : root->children) CollectViews(child.get(), out);
}

void CollectShownViews(OpaqueControlRef* root, std::vector<OpaqueControlRef*>& out) {
  // Stopping here drops the whole subtree, even children whose own flag is set.
  if (root == nullptr || !root->visible) return;
  out.push_back(root);
  for (auto& child : root->children) CollectShownViews(child.get(), out);
}

OpaqueControlRef* FindShownView(OpaqueControlRef* root, UInt32 signature) {
  std::vector<OpaqueControlRef*> views;
  CollectShownViews(root, views);
  for (OpaqueControlRef* view : views) {
    if (view->kind != ViewKind::kRoot && view->id.signature == signature) return view;
  }
  return nullptr;
}

// Climbs the parent links to the root; a null view skips the loop and counts as shown.
bool IsViewShown(const OpaqueControlRef* view) {
  for (; view != nullptr; view = view->parent) {
    if (!view->visible) return false;
  }
  return true;
}

HIViewRef HIViewGetRoot(WindowRef window) {
  return IsLiveWindow(window) ? window->root.get() : nullptr;
}

OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView) {
  if (startView == nullptr || outView == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("HIViewFindByID")) return status;
  std::vector<OpaqueControlRef*> views;
  CollectViews(startView, views);
  for (OpaqueControlRef* view : views) {
    // Signature and number must both match; hidden views are found too, unlike in FindShownView.
    if (view->kind != ViewKind::kRoot && view->id.signature == id.signature &&
        view->id.id == id.id) {
      *outView = view;
      return noErr;
    }
  }
  return errUnknownControl;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (!IsLiveWindow(window) || id == nullptr || outControl == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("GetControlByID")) return status;
  // A fault set for HIViewFindByID therefore surfaces here as well.
  return HIViewFindByID(window->root.get(), *id, outControl);
}

WindowRef GetControlOwner(ControlRef control) {
  return control == nullptr ? nullptr : control->window;
}

OSStatus GetControlID(ControlRef control, ControlID* outID) {
  if (control == nullptr || outID == nullptr) return paramErr;
  *outID = control->id;
  return noErr;
}

EventTargetRef GetControlEventTarget(ControlRef control) {
  return control == nullptr ? nullptr : &control->target;
}
