// Named counts kept by the managers for the test plane.
#include "Counters.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct CounterState {
  std::mutex mutex;
  std::map<std::string, long> counts;
};

CounterState& State() {
  static CounterState* state = new CounterState;
  return *state;
}

}  // namespace

void CounterAdd(const char* name, long delta) {
  if (name == nullptr) return;
  CounterState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.counts[name] += delta;
}

long CounterGet(const char* name) {
  if (name == nullptr) return 0;
  CounterState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.counts.find(name);
  return found == state.counts.end() ? 0 : found->second;
}
