// Waiting out the tick of the coarse clock that stamps file times: the
// platform trusts what it read of a file again only when the file had not
// changed within the tick of that read.
#pragma once

#include <time.h>

#include <chrono>
#include <thread>

namespace support {

inline void LetFileTimesSettle() {
  struct timespec resolution {};
  clock_getres(CLOCK_REALTIME_COARSE, &resolution);
  std::this_thread::sleep_for(std::chrono::nanoseconds(resolution.tv_nsec) * 2 +
                              std::chrono::milliseconds(2));
}

}  // namespace support
