// Controls: texts, titles, commands and image views.
#include <cstring>

#include "Faults.h"
#include "toolbox/ScrollingText.h"
#include "toolbox/WindowModel.h"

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
  if (control->kind == ViewKind::kScrollingText) UpdateScrollingTextRange(control);
  NoteWindowChanged(control->window);
}

// A setting a control of one kind takes as data under a tag: the model's
// field, and the type of the data (Boolean or AlertType).
struct Setting {
  ResType tag;
  ViewKind kind;
  bool OpaqueControlRef::*flag;         // a Boolean setting
  AlertType OpaqueControlRef::*number;  // an AlertType setting
};

static const Setting kSettings[] = {
    {kControlProgressBarIndeterminateTag, ViewKind::kProgressBar, &OpaqueControlRef::indeterminate,
     nullptr},
    {kControlPushButtonDefaultTag, ViewKind::kPushButton, &OpaqueControlRef::isDefault, nullptr},
    {kControlStaticTextCurrentTag, ViewKind::kStaticText, &OpaqueControlRef::current, nullptr},
    {kControlStaticTextAlertTypeTag, ViewKind::kStaticText, nullptr, &OpaqueControlRef::alertType},
};

static const Setting* FindSetting(ResType tag) {
  for (const Setting& setting : kSettings)
    if (setting.tag == tag) return &setting;
  return nullptr;
}

static Size SettingSize(const Setting& setting) {
  return setting.flag != nullptr ? sizeof(Boolean) : sizeof(AlertType);
}

static OSErr SetSetting(ControlRef control, const Setting& setting, Size size, const void* data) {
  if (control->kind != setting.kind) return errDataNotSupported;
  if (size != SettingSize(setting) || data == nullptr) return paramErr;
  bool changed = false;
  if (setting.flag != nullptr) {
    Boolean value = false;
    std::memcpy(&value, data, sizeof value);
    changed = control->*setting.flag != static_cast<bool>(value);
    control->*setting.flag = value;
  } else {
    AlertType value = kAlertPlainAlert;
    std::memcpy(&value, data, sizeof value);
    if (value < kAlertStopAlert || value > kAlertPlainAlert) return paramErr;
    changed = control->*setting.number != value;
    control->*setting.number = value;
  }
  if (changed) NoteWindowChanged(control->window);
  return noErr;
}

static OSErr GetSetting(ControlRef control, const Setting& setting, Size bufferSize, void* buffer,
                        Size* actualSize) {
  if (control->kind != setting.kind) return errDataNotSupported;
  Size size = SettingSize(setting);
  if (actualSize != nullptr) *actualSize = size;
  if (buffer == nullptr) return noErr;
  if (bufferSize < size) return paramErr;
  if (setting.flag != nullptr) {
    Boolean value = control->*setting.flag;
    std::memcpy(buffer, &value, sizeof value);
  } else {
    AlertType value = control->*setting.number;
    std::memcpy(buffer, &value, sizeof value);
  }
  return noErr;
}

OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size,
                     const void* data) {
  if (control == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("SetControlData")) return static_cast<OSErr>(status);
  if (const Setting* setting = FindSetting(tag)) return SetSetting(control, *setting, size, data);
  if (tag != kControlStaticTextCFStringTag || !HasTextData(control)) return errDataNotSupported;
  if (size != sizeof(CFStringRef) || data == nullptr) return paramErr;
  CFStringRef text = nullptr;
  std::memcpy(&text, data, sizeof(CFStringRef));
  const char* utf8 = text != nullptr ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
  if (utf8 == nullptr) return paramErr;  // no string
  SetText(control, utf8);
  return noErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize,
                     void* buffer, Size* actualSize) {
  if (control == nullptr) return paramErr;
  if (const Setting* setting = FindSetting(tag))
    return GetSetting(control, *setting, bufferSize, buffer, actualSize);
  if (tag != kControlStaticTextCFStringTag || !HasTextData(control)) return errDataNotSupported;
  if (actualSize != nullptr) *actualSize = sizeof(CFStringRef);
  if (buffer == nullptr) return noErr;
  if (bufferSize < static_cast<Size>(sizeof(CFStringRef))) return paramErr;
  // The caller owns the copy, as with the toolbox's own text controls.
  CFStringRef copy =
      CFStringCreateWithCString(nullptr, control->text.c_str(), kCFStringEncodingUTF8);
  std::memcpy(buffer, &copy, sizeof(CFStringRef));
  if (copy == nullptr) return memFullErr;
  return noErr;
}

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title) {
  if (control == nullptr || title == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("SetControlTitleWithCFString")) return status;
  if (!HasText(control)) return errDataNotSupported;
  const char* text = CFStringGetCStringPtr(title, kCFStringEncodingUTF8);
  if (text == nullptr) return paramErr;  // a reference that is no string
  SetText(control, text);
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle) {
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
  if (image != nullptr) CFRetain(image);
  if (view->image != nullptr) CFRelease(view->image);
  view->image = image;
  NoteWindowChanged(view->window);
  return noErr;
}

CGImageRef HIImageViewCopyImage(HIViewRef view) {
  if (view == nullptr || view->image == nullptr) return nullptr;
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
  return view != nullptr && view->kind == ViewKind::kImageView && view->scaleToFit;
}
