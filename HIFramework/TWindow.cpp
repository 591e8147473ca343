// The window class: creation from a nib, the window and command dispatch, closing.
#include "TWindow.h"

#include "TCarbonEvent.h"
#include "TNib.h"

// Builds the window from a nib and routes its Carbon events to virtual methods that subclasses
// override. Init registers for the window and command events, after which the platform calls
// HandleEvent for each of them. Notifications such as drawing and activation first pass to the
// next handler, while commands and size queries are answered by the hooks' return values. The
// handlers share mWindow, which is null until Init(WindowRef) stores it and again once the dispose
// event arrives. During construction virtual calls resolve to TWindow's own versions, so no
// subclass override runs here.
TWindow::TWindow(CFStringRef inWindowName, CFStringRef inNibName) : mWindow(nullptr) {
  Init(inWindowName, inNibName);
}

// The window goes before the handler, so the dispose event still reaches
// HandleEvent; by then the object is a TWindow again.
TWindow::~TWindow() {
  if (mWindow != nullptr) DisposeWindow(mWindow);
}

OSStatus TWindow::Init(CFStringRef inWindowName, CFStringRef inNibName) {
  // The nib reference is needed only while the window is made; the local closes it on every return
  // path.
  TNib nib;
  WindowRef window = nullptr;

  OSStatus status = nib.Init(inNibName);
  if (status != noErr) return status;
  status = nib.CreateWindow(inWindowName, &window);
  if (status != noErr) return status;
  return Init(window);
}

OSStatus TWindow::Init(WindowRef inWindow) {
  static const EventTypeSpec kEvents[] = {
      {kEventClassWindow, kEventWindowClose},
      {kEventClassWindow, kEventWindowActivated},
      {kEventClassWindow, kEventWindowDeactivated},
      {kEventClassWindow, kEventWindowDispose},
      {kEventClassWindow, kEventWindowDrawContent},
      {kEventClassWindow, kEventWindowBoundsChanged},
      {kEventClassWindow, kEventWindowGetIdealSize},
      {kEventClassWindow, kEventWindowGetMinimumSize},
      {kEventClassWindow, kEventWindowGetMaximumSize},
      {kEventClassCommand, kEventCommandProcess},
      {kEventClassCommand, kEventCommandUpdateStatus},
  };

  if (inWindow == nullptr) return paramErr;
  // Stored first: registration installs the handler on GetEventTarget(),
  // which reads mWindow.
  mWindow = inWindow;
  OSStatus status = RegisterForEvents(GetEventTypeCount(kEvents), kEvents);
  if (status != noErr) return status;
  // SetWindowProperty takes the address of the data, and `this` has none, hence the local copy.
  TWindow* self = this;
  // The property holds the pointer itself.
  return SetWindowProperty(inWindow, 'hifr', 'twin',
                           sizeof(TWindow*),  // NOLINT(bugprone-sizeof-expression)
                           &self);
}

// noErr ends the event here, while eventNotHandledErr lets it go on to the next handler.
OSStatus TWindow::HandleEvent(EventHandlerCallRef inCallRef, TCarbonEvent& inEvent) {
  UInt32 eventClass = inEvent.GetClass();

  if (eventClass == kEventClassCommand) {
    HICommandExtended command = {};
    inEvent.GetParameter(kEventParamDirectObject, &command);
    switch (inEvent.GetKind()) {
      case kEventCommandProcess:
        return HandleCommand(command) ? noErr : eventNotHandledErr;
      case kEventCommandUpdateStatus:
        return UpdateCommandStatus(command) ? noErr : eventNotHandledErr;
      default:
        return eventNotHandledErr;
    }
  }
  if (eventClass != kEventClassWindow) return eventNotHandledErr;

  switch (inEvent.GetKind()) {
    case kEventWindowDrawContent:
      // The next handlers go first, so Draw() paints over whatever they put in the content area.
      CallNextEventHandler(inCallRef, inEvent.GetEventRef());
      Draw();
      return noErr;
    case kEventWindowActivated:
      CallNextEventHandler(inCallRef, inEvent.GetEventRef());
      Activated();
      return noErr;
    case kEventWindowDeactivated:
      CallNextEventHandler(inCallRef, inEvent.GetEventRef());
      Deactivated();
      return noErr;
    case kEventWindowBoundsChanged:
      return HandleBoundsChanged(inEvent);
    case kEventWindowClose:
      // The object is gone after this: nothing may touch it.
      Close();
      return noErr;
    case kEventWindowGetIdealSize:
      return AnswerSize(inEvent, GetIdealSize());
    case kEventWindowGetMinimumSize:
      return AnswerSize(inEvent, GetMinimumSize());
    case kEventWindowGetMaximumSize:
      return AnswerSize(inEvent, GetMaximumSize());
    case kEventWindowDispose:
      CallNextEventHandler(inCallRef, inEvent.GetEventRef());
      // With mWindow cleared, a destructor that runs later does not dispose the window a second
      // time.
      mWindow = nullptr;
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

OSStatus TWindow::HandleBoundsChanged(TCarbonEvent& inEvent) {
  UInt32 attributes = 0;
  if (inEvent.GetParameter(kEventParamAttributes, &attributes) != noErr) return eventNotHandledErr;
  // Size is tested before origin: a change carrying both flags, as when the left edge is dragged,
  // calls Resized() and not Moved().
  if (attributes & kWindowBoundsChangeSizeChanged) {
    Resized();
    return noErr;
  }
  if (attributes & kWindowBoundsChangeOriginChanged) {
    Moved();
    return noErr;
  }
  return eventNotHandledErr;
}

// A size with a zero coordinate is no answer: the platform's own size applies.
OSStatus TWindow::AnswerSize(TCarbonEvent& inEvent, Point inSize) {
  // One zero is enough to decline: h = 300 with v = 0 sets no parameter.
  if (inSize.h == 0 || inSize.v == 0) return eventNotHandledErr;
  inEvent.SetParameter(kEventParamDimensions, inSize);
  return noErr;
}

EventTargetRef TWindow::GetEventTarget() {
  return GetWindowEventTarget(mWindow);
}

void TWindow::Show() {
  ShowWindow(mWindow);
  // Focus moves to a control only if the window really became the active one and its scope is
  // kWindowActivationScopeAll.
  if (mWindow == ActiveNonFloatingWindow()) {
    WindowActivationScope scope = kWindowActivationScopeNone;
    GetWindowActivationScope(mWindow, &scope);
    if (scope == kWindowActivationScopeAll) AdvanceKeyboardFocus(mWindow);
  }
}

// Needs an object made with new. Deleting it disposes the window, which sends the dispose event
// back into HandleEvent before the base destructor removes the handler.
void TWindow::Close() {
  Hide();
  delete this;
}

// Overrides should note that Point lists v before h: Point{200, 300} is 200 high and 300 wide.
Point TWindow::GetIdealSize() {
  return Point{0, 0};
}

Point TWindow::GetMinimumSize() {
  return Point{0, 0};
}

Point TWindow::GetMaximumSize() {
  return Point{0, 0};
}

bool TWindow::UpdateCommandStatus(const HICommandExtended& inCommand) {
  if (inCommand.commandID != kHICommandClose) return false;
  // A null menu makes the search start from the root menu.
  EnableMenuCommand(nullptr, kHICommandClose);
  return true;
}

// Declines every command, Close included, so each goes on to the next handler unless a subclass
// takes it.
bool TWindow::HandleCommand(const HICommandExtended&) {
  return false;
}
