// Event targets and the serials that find them while they live.
#include <unordered_map>

#include "Counters.h"
#include "events/Delivery.h"
#include "events/EventModel.h"

namespace {

std::unordered_map<uint64_t, OpaqueEventTargetRef*>& LiveTargets() {
  static auto* targets = new std::unordered_map<uint64_t, OpaqueEventTargetRef*>;
  return *targets;
}

uint64_t gNextSerial = 1;

}  // namespace

uint64_t gTargetsGone = 0;

OpaqueEventTargetRef::OpaqueEventTargetRef(StandardHandlerProc standard, void* targetOwner)
    : serial(gNextSerial++), standardHandler(standard), owner(targetOwner) {
  LiveTargets()[serial] = this;
}

OpaqueEventTargetRef::~OpaqueEventTargetRef() {
  ++gTargetsGone;
  ++gRouteChanges;
  RetireRoute(route);
  LiveTargets().erase(serial);
  // The handlers stay alive until their installers remove them.
  for (OpaqueEventHandlerRef* handler : handlers) handler->target = nullptr;
}

OpaqueEventTargetRef* LiveTargetForSerial(uint64_t serial) {
  auto found = LiveTargets().find(serial);
  return found == LiveTargets().end() ? nullptr : found->second;
}
