// The owner of one open nib reference, used as a local object while a menu
// bar or a window is taken from the nib.
#pragma once

#include <Carbon/Carbon.h>

class TNib {
 public:
  TNib();
  ~TNib();

  OSStatus Init(CFStringRef inName);
  OSStatus CreateWindow(CFStringRef inName, WindowRef* outWindow);
  OSStatus SetMenuBar(CFStringRef inName);

 private:
  TNib(const TNib&) = delete;
  TNib& operator=(const TNib&) = delete;

  IBNibRef mNibRef;
};
