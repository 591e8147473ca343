// The registry of injected failures, by platform call name.
#include "Faults.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Fault {
  OSStatus status;
  int count;  // < 0: every call
  // Calls still to let through before the first failure; FaultInject keeps it from being negative.
  int skip;
};

struct FaultState {
  std::mutex mutex;
  std::map<std::string, Fault, std::less<>> faults;  // looked up by name without a copy
  std::function<void(const char*, OSStatus)> listener;
};

// Allocated once and never destroyed, so calls made while the process exits still find a live
// mutex and map.
FaultState& State() {
  static FaultState* state = new FaultState;
  return *state;
}

}  // namespace

constinit std::atomic<size_t> gFaultsArmed{0};

void FaultInject(const std::string& name, OSStatus status, int count, int skip) {
  FaultState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (count == 0) {
    state.faults.erase(name);
  } else {
    // Replaces any earlier fault of that name, restarting both counts. With count 2 and skip 1,
    // the first call passes, the next two fail, and the entry is then erased.
    state.faults[name] = Fault{status, count, skip < 0 ? 0 : skip};
  }
  gFaultsArmed.store(state.faults.size(), std::memory_order_relaxed);
}

void FaultClearAll() {
  FaultState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.faults.clear();
  gFaultsArmed.store(0, std::memory_order_relaxed);
}

OSStatus FaultCheckArmed(const char* name) {
  if (name == nullptr) return noErr;
  FaultState& state = State();
  OSStatus status;
  std::function<void(const char*, OSStatus)> listener;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.faults.find(name);
    // The armed count covers all names, so a call can get here when only some other name has a
    // fault.
    if (found == state.faults.end()) return noErr;
    Fault& fault = found->second;
    if (fault.skip > 0) {
      --fault.skip;
      return noErr;
    }
    status = fault.status;
    // A negative count stops at the first test and is never decremented, so that fault stays armed
    // until it is replaced or cleared.
    if (fault.count > 0 && --fault.count == 0) {
      state.faults.erase(found);
      gFaultsArmed.store(state.faults.size(), std::memory_order_relaxed);
    }
    // Copied under the lock, so a concurrent FaultSetListener cannot destroy the function while it
    // runs.
    listener = state.listener;
  }
  // Called outside the lock: the listener may well ask the registry again.
  if (listener) listener(name, status);
  return status;
}

void FaultSetListener(std::function<void(const char* name, OSStatus status)> listener) {
  FaultState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.listener = std::move(listener);
}
