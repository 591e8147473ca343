// Controls: texts, titles, commands and image views.
#include <cstring>

#include "Faults.h"
#include "toolbox/ScrollingText.h"
#include "toolbox/WindowModel.h"

// Reads and changes what a control holds: its text, indeterminate flag, command or image. The
// setters check the arguments and the control's kind first, so a refused call leaves the control
// as it was. Texts set as data or as a title both end in SetText, which stores them in the same
// field and tells the window. What the Copy and Get calls hand out as a CFString or image carries
// a reference that the caller must release.
static bool HasText(ControlRef control) {
  return control->kind == ViewKind::kStaticText || control->kind == ViewKind::kPushButton ||
         control->kind == ViewKind::kScrollingText;
}

// The kinds whose text is their data rather than their title.
static bool HasTextData(ControlRef control) {
  return control->kind == ViewKind::kStaticText || control->kind == ViewKind::kScrollingText;
}

static void SetText(ControlRef control, const char* text) {
  control->text = text;
  // The range is counted from the wrapped lines of control->text, so this must follow the
  // assignment; it also pulls the scroll position back when the new text is shorter.
  if (control->kind == ViewKind::kScrollingText) UpdateScrollingTextRange(control);
  NoteWindowChanged(control->window);
}

static OSErr SetIndeterminate(ControlRef control, Size size, const void* data) {
  if (control->kind != ViewKind::kProgressBar) return errDataNotSupported;
  if (size != sizeof(Boolean) || data == nullptr) return paramErr;
  Boolean indeterminate = false;
  std::memcpy(&indeterminate, data, sizeof indeterminate);
  // Setting the state it already has causes no redraw. The cast makes a Boolean of 2 count as
  // true, just like 1.
  if (control->indeterminate != static_cast<bool>(indeterminate)) {
    control->indeterminate = indeterminate;
    NoteWindowChanged(control->window);
  }
  return noErr;
}

OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size,
                     const void* data) {
  if (control == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("SetControlData")) return static_cast<OSErr>(status);
  if (tag == kControlProgressBarIndeterminateTag) return SetIndeterminate(control, size, data);
  // A push button is refused here although it has text: its text is a title, set through
  // SetControlTitleWithCFString.
  if (tag != kControlStaticTextCFStringTag || !HasTextData(control)) return errDataNotSupported;
  if (size != sizeof(CFStringRef) || data == nullptr) return paramErr;
  CFStringRef text = nullptr;
  std::memcpy(&text, data, sizeof(CFStringRef));
  // The data is a CFStringRef passed by address. A null reference ends in paramErr with the old
  // text kept, while an empty string is accepted and clears the text.
  const char* utf8 = text != nullptr ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
  if (utf8 == nullptr) return paramErr;  // no string
  SetText(control, utf8);
  return noErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize,
                     void* buffer, Size* actualSize) {
  if (control == nullptr) return paramErr;
  // On another kind of control this tag falls through to the text check below, which answers
  // errDataNotSupported.
  if (tag == kControlProgressBarIndeterminateTag && control->kind == ViewKind::kProgressBar) {
    // The size is reported before the buffer is looked at, so a caller can pass a null buffer just
    // to learn how much room it needs.
    if (actualSize != nullptr) *actualSize = sizeof(Boolean);
    if (buffer == nullptr) return noErr;
    if (bufferSize < static_cast<Size>(sizeof(Boolean))) return paramErr;
    Boolean indeterminate = control->indeterminate;
    std::memcpy(buffer, &indeterminate, sizeof indeterminate);
    return noErr;
  }
  if (tag != kControlStaticTextCFStringTag || !HasTextData(control)) return errDataNotSupported;
  if (actualSize != nullptr) *actualSize = sizeof(CFStringRef);
  if (buffer == nullptr) return noErr;
  if (bufferSize < static_cast<Size>(sizeof(CFStringRef))) return paramErr;
  // The caller owns the copy, as with the toolbox's own text controls.
  CFStringRef copy =
      CFStringCreateWithCString(nullptr, control->text.c_str(), kCFStringEncodingUTF8);
  // Stored even when the copy failed, so that the buffer then holds null rather than what was
  // there before.
  std::memcpy(buffer, &copy, sizeof(CFStringRef));
  if (copy == nullptr) return memFullErr;
  return noErr;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  if (control == nullptr || title == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("SetControlTitleWithCFString")) return status;
  // Push buttons pass here as well as the two text kinds; for those two, the title and the text
  // data are one and the same.
  if (!HasText(control)) return errDataNotSupported;
  const char* text = CFStringGetCStringPtr(title, kCFStringEncodingUTF8);
  if (text == nullptr) return paramErr;  // a reference that is no string
  SetText(control, text);
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
  // The kind is not checked: a control without a text gives an empty string, not an error.
  if (control == nullptr || outTitle == nullptr) return paramErr;
  *outTitle = CFStringCreateWithCString(nullptr, control->text.c_str(), kCFStringEncodingUTF8);
  return *outTitle == nullptr ? memFullErr : noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID) {
  if (control == nullptr || outCommandID == nullptr) return paramErr;
  *outCommandID = control->command;
  return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID) {
  if (control == nullptr) return paramErr;
  control->command = commandID;
  return noErr;
}

OSStatus HIImageViewSetImage(HIViewRef view, CGImageRef image) {
  if (view == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("HIImageViewSetImage")) return status;
  if (view->kind != ViewKind::kImageView) return errInvalidControlKind;
  // The new image is retained before the old one is released; if both are the same object, the
  // other order could free it while it is still wanted. A null image just clears the view.
  if (image != nullptr) CFRetain(image);
  if (view->image != nullptr) CFRelease(view->image);
  view->image = image;
  NoteWindowChanged(view->window);
  return noErr;
}

CGImageRef HIImageViewCopyImage(HIViewRef view) {
  if (view == nullptr || view->image == nullptr) return nullptr;
  // This reference is the caller's, so the image outlives a later HIImageViewSetImage on the view.
  CFRetain(view->image);
  return view->image;
}

OSStatus HIImageViewSetScaleToFit(HIViewRef view, Boolean scaleToFit) {
  if (view == nullptr) return paramErr;
  if (view->kind != ViewKind::kImageView) return errInvalidControlKind;
  view->scaleToFit = scaleToFit;
  NoteWindowChanged(view->window);
  return noErr;
}

Boolean HIImageViewGetScaleToFit(HIViewRef view) {
  // A null view or one of another kind answers false, the same as an image view with scaling off.
  return view != nullptr && view->kind == ViewKind::kImageView && view->scaleToFit;
}
