// Every imaging test ends with no handle, importer or image left behind.
#pragma once

#include <gtest/gtest.h>

#include "CFRuntime.h"
#include "Counters.h"
#include "Faults.h"
#include "support/ImageFiles.h"

using namespace images;

class ImagingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FaultClearAll();
    EXPECT_EQ(CounterGet("handles"), 0);
    EXPECT_EQ(CounterGet("components"), 0);
    EXPECT_EQ(host::LiveObjectCount("CGImage"), 0);
  }

  ScratchFolder scratch;
};
