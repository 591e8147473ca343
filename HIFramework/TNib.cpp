// The nib owner: opening a nib reference and taking menu bars and windows from it.
#include "TNib.h"

TNib::TNib() : mNibRef(nullptr) {}

TNib::~TNib() {
  if (mNibRef != nullptr) DisposeNibReference(mNibRef);
}

OSStatus TNib::Init(CFStringRef inName) {
  IBNibRef nibRef = nullptr;
  OSStatus status = CreateNibReference(inName, &nibRef);
  if (status == noErr) mNibRef = nibRef;
  return status;
}

OSStatus TNib::CreateWindow(CFStringRef inName, WindowRef* outWindow) {
  return CreateWindowFromNib(mNibRef, inName, outWindow);
}

OSStatus TNib::SetMenuBar(CFStringRef inName) {
  return SetMenuBarFromNib(mNibRef, inName);
}
