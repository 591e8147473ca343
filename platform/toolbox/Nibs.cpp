// Nib references: reading a nib, and the menu bars and windows made from it.
#include <map>
#include <memory>
#include <string>

#include "CFURLInternal.h"
#include "Counters.h"
#include "Faults.h"
#include "toolbox/MenuModel.h"
#include "toolbox/NibReader.h"
#include "toolbox/ScrollingText.h"
#include "toolbox/WindowModel.h"

// Makes live menu bars and windows from parsed nibs. CreateNibReference finds the nib in the main
// bundle and gets its document from a cache keyed by path; the reference shares that document
// until DisposeNibReference deletes it. SetMenuBarFromNib and CreateWindowFromNib look up a
// description by name and build new objects from it. The document is read-only and may be shared
// by several references, so the live objects get copies of its data.
struct OpaqueIBNibRef {
  std::shared_ptr<const NibDocument> document;
};

namespace {

// Each nib file is parsed once for the process, and again only when the
// file is no longer the one that was read: the updater opens its nib for the
// menu bar and again for every window it makes.
struct ParsedNib {
  FileSnapshot seen;
  std::shared_ptr<const NibDocument> document;
};

std::map<std::string, ParsedNib>& ParsedNibs() {
  static auto* parsed = new std::map<std::string, ParsedNib>;
  return *parsed;
}

std::shared_ptr<const NibDocument> NibDocumentAt(const std::string& path) {
  auto cached = ParsedNibs().find(path);
  // The cached document is used only while the file still matches the snapshot taken when it was
  // read; otherwise the nib is parsed again.
  if (cached != ParsedNibs().end() && FileStillAsSeen(path.c_str(), cached->second.seen))
    return cached->second.document;
  auto document = std::make_shared<NibDocument>();
  FileSnapshot seen;
  std::string why;
  if (!ReadNibFile(path, document.get(), &why, &seen)) {
    // A file that has changed and can no longer be read loses its cache entry, so its old content
    // is not served. References already open keep their document through their own shared pointer.
    if (cached != ParsedNibs().end()) ParsedNibs().erase(cached);
    return nullptr;
  }
  // Replacing an entry does not disturb references to the older document, which lives until the
  // last of them is gone.
  ParsedNibs()[path] = ParsedNib{seen, document};
  return document;
}

}  // namespace

// A null string, or one that yields no UTF-8 pointer, becomes an empty string.
static std::string Text(CFStringRef string) {
  const char* text =
      string == nullptr ? nullptr : CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text == nullptr ? std::string() : std::string(text);
}

OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNibRef) {
  if (nibName == nullptr || outNibRef == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("CreateNibReference")) return status;
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return kIBCarbonRuntimeCantFindNibFile;
  CFStringRef fileName = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.nib"), nibName);
  if (fileName == nullptr) return memFullErr;
  CFURLRef url = CFBundleCopyResourceURL(bundle, fileName, nullptr, nullptr);
  // The file name is released before the URL is tested, so the failure path does not leak it. The
  // URL is likewise released before the document is tested.
  CFRelease(fileName);
  if (url == nullptr) return kIBCarbonRuntimeCantFindNibFile;
  std::shared_ptr<const NibDocument> document = NibDocumentAt(host::URLGetPOSIXPath(url));
  CFRelease(url);
  if (document == nullptr) return kIBCarbonRuntimeCantFindNibFile;
  auto* nib = new OpaqueIBNibRef{std::move(document)};
  // Paired with the -1 in DisposeNibReference, so the counter shows the references still open.
  // Failed calls return before reaching it.
  CounterAdd("nib references", 1);
  *outNibRef = nib;
  return noErr;
}

void DisposeNibReference(IBNibRef nibRef) {
  if (nibRef == nullptr) return;
  CounterAdd("nib references", -1);
  delete nibRef;
}

OSStatus SetMenuBarFromNib(IBNibRef nibRef, CFStringRef name) {
  if (nibRef == nullptr || name == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("SetMenuBarFromNib")) return status;
  std::string wanted = Text(name);
  for (const NibMenuBar& bar : nibRef->document->menuBars) {
    // The first bar with the name wins. If none matches, the current menu bar is left alone.
    if (bar.name != wanted) continue;
    std::vector<std::unique_ptr<OpaqueMenuRef>> menus;
    // Each menu is copied because SetMenuBar writes mnemonics and later calls change texts and
    // states, none of which may reach the shared document.
    for (const OpaqueMenuRef& menu : bar.menus)
      menus.push_back(std::make_unique<OpaqueMenuRef>(menu));
    SetMenuBar(std::move(menus));
    return noErr;
  }
  return kIBCarbonRuntimeCantFindObject;
}

static void AddViews(OpaqueControlRef* parent, const std::vector<NibView>& views) {
  for (const NibView& description : views) {
    auto view = std::make_unique<OpaqueControlRef>(description.kind, parent->window);
    view->parent = parent;
    // The event target is linked to the parent's target as well, so the targets form the same tree
    // as the views.
    view->target.parent = &parent->target;
    view->id = description.id;
    view->frame = description.frame;
    view->text = description.text;
    view->command = description.command;
    view->isDefault = description.isDefault;
    view->isCancel = description.isCancel;
    view->visible = description.visible;
    view->enabled = description.enabled;
    view->value = description.value;
    view->minimum = description.minimum;
    view->maximum = description.maximum;
    view->indeterminate = description.indeterminate;
    // This needs the text and the frame, so it comes after both are set. It replaces the nib's
    // minimum and maximum with ones worked out from the wrapped lines and limits the value to
    // them.
    if (view->kind == ViewKind::kScrollingText) UpdateScrollingTextRange(view.get());
    AddViews(view.get(), description.children);
    // Moving the owning pointer does not move the view itself, so the parent pointers its children
    // have just stored stay valid.
    parent->children.push_back(std::move(view));
  }
}

// A window that would open exactly over one still open (another copy of the
// same nib window, say) opens down and to the right of it instead.
static void Stagger(Rect& bounds) {
  constexpr short kStep = 20;
  // Only the top left corner is compared, not the size. With a window open at top 60, left 80, a
  // second copy goes to 80, 100 and a third to 100, 120. The limit of 32 tries ends the search
  // even if the last place is also taken.
  for (int tries = 0; tries < 32; ++tries) {
    bool covered = false;
    for (WindowRef other : WindowList())
      covered = covered || (other->bounds.top == bounds.top && other->bounds.left == bounds.left);
    if (!covered) return;
    bounds.top += kStep;
    bounds.bottom += kStep;
    bounds.left += kStep;
    bounds.right += kStep;
  }
}

OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow) {
  if (nibRef == nullptr || name == nullptr || outWindow == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("CreateWindowFromNib")) return status;
  std::string wanted = Text(name);
  for (const NibWindow& description : nibRef->document->windows) {
    if (description.name != wanted) continue;
    Rect bounds = description.bounds;
    // The shift is applied to a copy of the bounds, so the description keeps its place for the
    // next window made from it.
    Stagger(bounds);
    auto* window = new OpaqueWindowPtr;
    window->nibName = description.name;
    window->title = description.title;
    window->bounds = bounds;
    window->attributes = description.attributes;
    // The root view's frame is relative to the window and starts at 0, 0. Staggering moves all
    // four edges equally, so the size from the description still holds.
    window->root->frame =
        Rect{0, 0, static_cast<short>(description.bounds.bottom - description.bounds.top),
             static_cast<short>(description.bounds.right - description.bounds.left)};
    AddViews(window->root.get(), description.views);
    *outWindow = window;
    return noErr;
  }
  return kIBCarbonRuntimeCantFindObject;
}
