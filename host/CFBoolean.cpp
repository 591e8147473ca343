// The two Boolean constants.
#include <CoreFoundation/CFBoolean.h>

#include "CFRuntime.h"

struct __CFBoolean : __CFObject {
  explicit __CFBoolean(bool state) : __CFObject("CFBoolean"), value(state) {
    __CFMakeImmortal(this);
  }
  std::string Describe() const override { return value ? "true" : "false"; }
  bool value;
};

namespace {
__CFBoolean sTrue(true);
__CFBoolean sFalse(false);
}  // namespace

// Addresses are constants, so the references are valid before any dynamic
// initialisation runs.
const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;

CFTypeID CFBooleanGetTypeID() {
  static const CFTypeID id = __CFTypeIDForName("CFBoolean");
  return id;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  auto* object = __CFCast<const __CFBoolean>(boolean, CFBooleanGetTypeID());
  return object != nullptr && object->value;
}
