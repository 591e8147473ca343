// Injected failures of platform calls, by the call's own name: the headless
// script's `fail` step and the test plane both fill this registry, and each
// call that can be made to fail asks it first.
#pragma once

#include <MacTypes.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// The next `count` calls of `name` answer `status`; count < 0 means every call.
// `skip` calls pass before the first that fails.
void FaultInject(const std::string& name, OSStatus status, int count = -1, int skip = 0);
void FaultClearAll();
// How many faults are armed. Every platform call asks FaultCheck, event
// delivery several times: with none armed the answer is known at once,
// without a call or a lock.
extern std::atomic<size_t> gFaultsArmed;
OSStatus FaultCheckArmed(const char* name);

// 0 when the call should go on; otherwise the status it must answer.
inline OSStatus FaultCheck(const char* name) {
  return gFaultsArmed.load(std::memory_order_relaxed) == 0 ? noErr : FaultCheckArmed(name);
}
// Told of every fault that fired, for the transcript.
void FaultSetListener(std::function<void(const char* name, OSStatus status)> listener);
