// Views and controls: the image view, static texts, push buttons, progress
// bars and scrolling texts.
#pragma once

#include <Carbon/CGImage.h>
#include <Carbon/CarbonEvents.h>

typedef ControlRef HIViewRef;
typedef SInt16 ControlPartCode;
typedef ResType ControlDataTag;
typedef SInt16 ControlFocusPart;

struct ControlID {
  OSType signature;
  SInt32 id;
};
typedef ControlID HIViewID;

enum {
  kControlEntireControl = 0,
  kControlStaticTextCFStringTag = 'cfst',
  // Whether a push button is its pane's default button (Boolean): Return
  // presses it and it is drawn as the default.
  kControlPushButtonDefaultTag = 'dflt',
  // Whether a static text stands for where the user is among the texts
  // beside it, such as the current step of a list of steps (Boolean): it is
  // drawn marked, and told to assistive technology as the current item.
  kControlStaticTextCurrentTag = 'curr',
  // The kind of outcome a static text reports, as an alert's kind
  // (AlertType: kAlertStopAlert for a failure, kAlertCautionAlert, and
  // kAlertNoteAlert): drawn with the kind's mark. kAlertPlainAlert, a plain
  // text, is every text's until it is set.
  kControlStaticTextAlertTypeTag = 'alrt',
  // A progress bar that shows work going on without saying how far (Boolean).
  kControlProgressBarIndeterminateTag = 'inde',
};

enum { kControlFocusNoPart = 0, kControlFocusNextPart = -1, kControlFocusPrevPart = -2 };

inline constexpr OSStatus errUnknownControl = -30584;
inline constexpr OSStatus errDataNotSupported = -30583;
inline constexpr OSStatus errControlHiddenOrDisabled = -30585;
inline constexpr OSStatus errInvalidControlKind = -30590;
inline constexpr OSStatus controlHandleInvalidErr = -30599;

HIViewRef HIViewGetRoot(WindowRef window);
// Searches the whole tree under startView.
OSStatus HIViewFindByID(HIViewRef startView, HIViewID id, HIViewRef* outView);
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
WindowRef GetControlOwner(ControlRef control);
OSStatus GetControlID(ControlRef control, ControlID* outID);
// For kControlStaticTextCFStringTag the data is one CFStringRef, for a static
// or a scrolling text; the control keeps its own reference.
OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size,
                     const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize,
                     void* buffer, Size* actualSize);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
// The view keeps its own reference to the image.
OSStatus HIImageViewSetImage(HIViewRef view, CGImageRef image);
CGImageRef HIImageViewCopyImage(HIViewRef view);
OSStatus HIImageViewSetScaleToFit(HIViewRef view, Boolean scaleToFit);
Boolean HIImageViewGetScaleToFit(HIViewRef view);

// The keyboard focus of a window: the control that takes the keys first.
// Advancing from no focus starts at the default button, where there is one.
OSStatus AdvanceKeyboardFocus(WindowRef window);
OSStatus ReverseKeyboardFocus(WindowRef window);
// kControlFocusNoPart takes the focus away from the control.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef window);

// A control's value and its range: a progress bar's amount done, a scrolling
// text's first line shown (its maximum is the last first line it can show).
// A value is kept inside the range; setting a range moves the value into it.
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMaximum(ControlRef control);

// Whether a view is shown: a view is on screen when it and every view above
// it are visible. A hidden control takes no keys or clicks; the focus leaves
// it as it is hidden.
OSStatus HIViewSetVisible(HIViewRef view, Boolean visible);
Boolean HIViewIsVisible(HIViewRef view);
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
// Its own flag, whatever the views above it are.
Boolean IsControlVisible(ControlRef control);

// A disabled control is drawn dimmed and takes no keys or clicks; the focus
// leaves it as it is disabled.
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
