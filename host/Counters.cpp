// Named counts kept by the managers for the test plane. They are touched on
// every event delivery, so a count is found by the address of its name first
// (callers pass string literals), by the text only when that fails, with no
// lock and no allocation on the way; the hottest keep its address.
#include "Counters.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxCounters = 64;

struct Counter {
  std::atomic<const char*> key{nullptr};
  std::string name;
  long value = 0;
};

struct CounterState {
  std::mutex mutex;  // only for adding a counter
  Counter counters[kMaxCounters];
  std::atomic<int> used{0};
};

CounterState& State() {
  static CounterState* state = new CounterState;
  return *state;
}

Counter* Find(CounterState& state, const char* name) {
  int used = state.used.load(std::memory_order_acquire);
  for (int i = 0; i < used; ++i) {
    if (state.counters[i].key.load(std::memory_order_relaxed) == name) return &state.counters[i];
  }
  for (int i = 0; i < used; ++i) {
    if (state.counters[i].name == name) return &state.counters[i];
  }
  return nullptr;
}

Counter* FindOrAdd(CounterState& state, const char* name) {
  if (Counter* counter = Find(state, name)) return counter;
  std::lock_guard<std::mutex> lock(state.mutex);
  if (Counter* counter = Find(state, name)) return counter;
  int used = state.used.load(std::memory_order_relaxed);
  if (used == kMaxCounters) return nullptr;
  Counter& counter = state.counters[used];
  counter.name = name;
  counter.key.store(name, std::memory_order_relaxed);
  state.used.store(used + 1, std::memory_order_release);
  return &counter;
}

}  // namespace

void CounterAdd(const char* name, long delta) {
  if (name == nullptr) return;
  // The toolbox counts on its one thread: a plain add, no locked instruction.
  if (Counter* counter = FindOrAdd(State(), name)) counter->value += delta;
}

long CounterGet(const char* name) {
  if (name == nullptr) return 0;
  Counter* counter = Find(State(), name);
  return counter == nullptr ? 0 : counter->value;
}

long* CounterSlot(const char* name) {
  static long sNowhere = 0;  // more counters than there is room for: counted nowhere
  if (name == nullptr) return &sNowhere;
  Counter* counter = FindOrAdd(State(), name);
  return counter == nullptr ? &sNowhere : &counter->value;
}
