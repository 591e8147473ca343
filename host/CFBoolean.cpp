// The two Boolean constants.
#include <CoreFoundation/CFBoolean.h>

#include "CFRuntime.h"

struct __CFBoolean : host::Object {
  explicit __CFBoolean(bool state) : host::Object("CFBoolean"), value(state) {
    host::MakeImmortal(this);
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
  static const CFTypeID id = host::TypeIDForName("CFBoolean");
  return id;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  auto* object = host::Cast<const __CFBoolean>(boolean, CFBooleanGetTypeID());
  return object != nullptr && object->value;
}
