// Packing version text.
#include <gtest/gtest.h>

#include "VersionNumber.h"

namespace {

TEST(VersionNumber, Table) {
  struct Case {
    const char* text;
    UInt32 packed;
  } const cases[] = {
      {"1.0.6", 0x01068000},
      {"1.0.5", 0x01058000},
      {"1.0", 0x01008000},
      {"1", 0x01008000},
      {"10.2.3", 0x10238000},
      {"99.9.9", 0x99998000},
      {"0.0.1", 0x00018000},
      {"1.0.6d3", 0x01062003},
      {"1.0.6a1", 0x01064001},
      {"1.0.6b2", 0x01066002},
      {"1.0.6fc1", 0x01068001},
      {"2b255", 0x020060FF},
      {"1.0d1", 0x01002001},
      // Four bits each for the second and third numbers: 10 to 15 fit.
      {"1.10", 0x01A08000},
      {"10.4.11", 0x104B8000},
      {"1.15.15", 0x01FF8000},
      {"1.0.10b3", 0x010A6003},
      // Leading zeros count for nothing.
      {"1.00.5", 0x01058000},
      {"01.0.6", 0x01068000},
      {"1.0.06", 0x01068000},
      {"1.0.6b007", 0x01066007},
      {"0000000000000000000001.0.6", 0x01068000},
      // No such form, or more than the packing holds.
      {"", 0},
      {"100", 0},
      {"1.16", 0},
      {"1.0.16", 0},
      {"1.99999999999", 0},
      {"1.0.6.1", 0},
      {"1.0.6x1", 0},
      {"1.0.6b256", 0},
      {"1.0.6b", 0},
      {"1.0.6f1", 0},
      {"1.", 0},
      {".1", 0},
      {"1..0", 0},
      {" 1.0", 0},
      {"1.0 ", 0},
      {"v1", 0},
      {"1.0.6b1x", 0},
      {"-1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PackVersionNumber(c.text), c.packed) << '"' << c.text << '"';
  }
}

}  // namespace
