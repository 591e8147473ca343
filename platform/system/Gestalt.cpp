// Gestalt: the system version the program sees.
#include <Carbon/Gestalt.h>

#include <cstdlib>
#include <cstring>

#include "Faults.h"

namespace {
// The system version this layer behaves like: 10.6.8.
constexpr SInt32 kEmulatedSystemVersion = 0x1068;
}  // namespace

// Answers the system version selector and no other. The built-in version stands unless
// TOOLBOX_SYSTEM_VERSION holds a usable value, which is looked up again on each call.
OSErr Gestalt(OSType selector, SInt32* response) {
  if (OSStatus status = FaultCheck("Gestalt")) return static_cast<OSErr>(status);
  if (response == nullptr) return paramErr;
  if (selector != gestaltSystemVersion) return gestaltUndefSelectorErr;
  SInt32 version = kEmulatedSystemVersion;
  if (const char* setting = std::getenv("TOOLBOX_SYSTEM_VERSION"); setting && *setting) {
    char* end = nullptr;
    long value = std::strtol(setting, &end, 16);
    // The whole text must be hexadecimal and fit an SInt32: "1058" gives 0x1058, while "10.5"
    // stops at the dot and leaves 0x1068 in force.
    if (end != nullptr && *end == '\0' && value >= 0 && value <= 0x7FFFFFFF)
      version = static_cast<SInt32>(value);
  }
  *response = version;
  return noErr;
}
