// What a test that runs the toolbox in its own process checks as it ends:
// every event, nib, handler and window it made released.
#pragma once

#include <gtest/gtest.h>

#include "testing/TestPlane.h"

namespace support {

inline void ExpectToolboxReleased() {
  EXPECT_EQ(testplane::EventRetains(), 0);
  EXPECT_EQ(testplane::NibReferences(), 0);
  EXPECT_EQ(testplane::InstalledHandlers(), 0) << testplane::LiveSummary();
  EXPECT_EQ(testplane::LiveWindows(), 0);
}

}  // namespace support
