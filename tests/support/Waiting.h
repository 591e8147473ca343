// Waiting for a condition, never for a time: the condition is asked again
// every `step` until it holds or the patience runs out.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace support {

// True once `ready` holds; false when it still does not after `patience`.
inline bool WaitUntil(const std::function<bool()>& ready,
                      std::chrono::milliseconds patience = std::chrono::seconds(20),
                      std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
  auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace support
