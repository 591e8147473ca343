// The application's event target.
#include "events/ApplicationTarget.h"

EventTargetRef GetApplicationEventTarget() {
  // Lives for the whole process.
  static auto* target = new OpaqueEventTargetRef(StandardApplicationHandler, nullptr);
  return target;
}
