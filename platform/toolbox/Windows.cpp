// Windows: the list front to back, showing, hiding, activation, properties.
#include <algorithm>
#include <cstring>

#include "Counters.h"
#include "Faults.h"
#include "toolbox/Backend.h"
#include "toolbox/StandardHandlers.h"
#include "toolbox/WindowModel.h"

// Keeps the one list of live windows, front first, and changes their order, visibility and stored
// data. A window joins the list in its constructor, and nearly every call first checks that its
// reference is still listed. Calls that can change the front window follow one pattern: note the
// active window, make the change, tell the backend where it matters, then compare and send the
// activation events. Properties and titles are copied in, so the caller keeps its own buffers.
std::vector<WindowRef>& WindowList() {
  // Allocated once and never freed, so the list is still there if a window is looked up or
  // destroyed while the program's statics go.
  static auto* windows = new std::vector<WindowRef>;
  return *windows;
}

bool IsLiveWindow(WindowRef window) {
  const auto& windows = WindowList();
  // Compares the pointer without following it, so a reference to a window already disposed of can
  // be asked about.
  return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

OpaqueWindowPtr::OpaqueWindowPtr() : target(StandardWindowHandler, this) {
  target.parent = GetApplicationEventTarget();
  // Made after the target's parent is set and not in the initializer list, because the root's
  // constructor takes the address of this window's target.
  root = std::make_unique<OpaqueControlRef>(ViewKind::kRoot, this);
  WindowList().push_back(this);
  CounterAdd("windows", 1);
}

OpaqueWindowPtr::~OpaqueWindowPtr() {
  // DisposeWindow has erased the window already, and a second erase finds nothing; this one serves
  // a window deleted directly.
  std::erase(WindowList(), this);
  CounterAdd("windows", -1);
}

void NoteWindowChanged(WindowRef window) {
  if (window != nullptr && window->visible) CurrentBackend().WindowChanged(window);
}

static void SendWindowEvent(WindowRef window, UInt32 kind) {
  SendNewEvent(kEventClassWindow, kind, &window->target,
               {{kEventParamDirectObject, MakeParameter(typeWindowRef, window)}});
}

// Brings the active window up to date after the window order or visibility
// changed: the new front window is activated, the one before deactivated.
static void UpdateActivation(WindowRef previous) {
  // With A active and B then shown in front, previous is A and now is B: A is told first that it
  // lost activation, then B that it gained it.
  WindowRef now = ActiveNonFloatingWindow();
  if (now == previous) return;
  if (previous != nullptr && IsLiveWindow(previous))
    SendWindowEvent(previous, kEventWindowDeactivated);
  if (now != nullptr) SendWindowEvent(now, kEventWindowActivated);
}

static void MoveToFront(WindowRef window) {
  auto& windows = WindowList();
  std::erase(windows, window);
  windows.insert(windows.begin(), window);
}

WindowRef ActiveNonFloatingWindow() {
  for (WindowRef window : WindowList()) {
    if (window->visible) return window;
  }
  return nullptr;
}

WindowRef FrontWindow() {
  return ActiveNonFloatingWindow();
}

void ShowWindow(WindowRef window) {
  // Showing a visible window again does not bring it forward; SelectWindow does that.
  if (!IsLiveWindow(window) || window->visible) return;
  // Must be read before the flag and the order change, or the window that loses activation could
  // no longer be found.
  WindowRef previous = ActiveNonFloatingWindow();
  window->visible = true;
  MoveToFront(window);
  CurrentBackend().WindowShown(window);
  UpdateActivation(previous);
}

void HideWindow(WindowRef window) {
  if (!IsLiveWindow(window) || !window->visible) return;
  WindowRef previous = ActiveNonFloatingWindow();
  // The window keeps its place in the list, and the search for the active window now passes over
  // it.
  window->visible = false;
  CurrentBackend().WindowHidden(window);
  UpdateActivation(previous);
}

Boolean IsWindowVisible(WindowRef window) {
  return IsLiveWindow(window) && window->visible;
}

void SelectWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  WindowRef previous = ActiveNonFloatingWindow();
  // A hidden window moves to the front too, but stays hidden and so is not activated.
  MoveToFront(window);
  UpdateActivation(previous);
}

void DisposeWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return;
  WindowRef previous = ActiveNonFloatingWindow();
  // Sent while the window is still whole and listed, so a handler can use the reference. The
  // window leaves the list before it is deleted.
  SendWindowEvent(window, kEventWindowDispose);
  CurrentBackend().WindowRemoved(window);
  window->visible = false;
  std::erase(WindowList(), window);
  delete window;
  // Null replaces the freed pointer when the active window itself was disposed of; the next
  // visible window then gets its activated event with no deactivated one before it.
  UpdateActivation(previous == window ? nullptr : previous);
}

OSStatus GetWindowActivationScope(WindowRef window, WindowActivationScope* outScope) {
  if (!IsLiveWindow(window) || outScope == nullptr) return errInvalidWindowRef;
  if (OSStatus status = FaultCheck("GetWindowActivationScope")) return status;
  *outScope = window->activationScope;
  return noErr;
}

OSStatus SetWindowActivationScope(WindowRef window, WindowActivationScope scope) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  window->activationScope = scope;
  return noErr;
}

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, UInt32 size,
                           const void* buffer) {
  // A size of 0 may come with a null buffer and stores an empty property, which GetWindowProperty
  // still finds.
  if (!IsLiveWindow(window) || (size > 0 && buffer == nullptr)) return errInvalidWindowRef;
  if (OSStatus status = FaultCheck("SetWindowProperty")) return status;
  const auto* bytes = static_cast<const UInt8*>(buffer);
  window->properties[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                           UInt32 bufferSize, UInt32* actualSize, void* buffer) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  auto found = window->properties.find({creator, tag});
  if (found == window->properties.end()) return errWindowPropertyNotFound;
  UInt32 size = static_cast<UInt32>(found->second.size());
  // Reports the stored size even when less is copied: with 8 bytes stored and a buffer of 4, the
  // caller gets 4 bytes and the size 8. A null buffer just asks for the size.
  if (actualSize != nullptr) *actualSize = size;
  if (buffer != nullptr) std::memcpy(buffer, found->second.data(), std::min(size, bufferSize));
  return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  if (!IsLiveWindow(window) || title == nullptr) return errInvalidWindowRef;
  if (OSStatus status = FaultCheck("SetWindowTitleWithCFString")) return status;
  const char* text = CFStringGetCStringPtr(title, kCFStringEncodingUTF8);
  if (text == nullptr) return paramErr;  // a reference that is no string
  window->title = text;
  NoteWindowChanged(window);
  return noErr;
}

// The new string belongs to the caller, who must release it.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (!IsLiveWindow(window) || outTitle == nullptr) return errInvalidWindowRef;
  *outTitle = CFStringCreateWithCString(nullptr, window->title.c_str(), kCFStringEncodingUTF8);
  return *outTitle == nullptr ? memFullErr : noErr;
}

OSStatus GetWindowBounds(WindowRef window, UInt32, Rect* outBounds) {
  if (!IsLiveWindow(window) || outBounds == nullptr) return errInvalidWindowRef;
  *outBounds = window->bounds;
  return noErr;
}

EventTargetRef GetWindowEventTarget(WindowRef window) {
  return IsLiveWindow(window) ? &window->target : nullptr;
}
