// Whether the test program runs in its private world, and what happens to
// its tests when it does not.
#include "support/PrivateWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace support {

namespace {

bool& Needed() {
  // A local static is set up on first use, so a static initializer in another file, such as
  // kNeedsAWorld, can mark the program before main.
  static bool needed = false;
  return needed;
}

class WorldCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string& why = PrivateWorldMissing();
    if (why.empty()) return;
    // Tested before Needed, so a required world fails even a program that never asked for one.
    if (PrivateWorldRequired())
      FAIL() << "no private world, which UPDATE_TESTS_REQUIRE_PRIVATE_WORLD=1 requires: " << why;
    if (Needed()) GTEST_SKIP() << "no private world: " << why;
  }
};

}  // namespace

const std::string& PrivateWorldMissing() {
  // Worked out once; later changes to the variable go unnoticed.
  static const std::string why = [] {
    const char* world = std::getenv("UPDATE_TEST_WORLD");
    if (world == nullptr)
      return std::string(
          "started without tests/support/launcher (ctest starts every test "
          "program through it)");
    std::string value = world;
    if (value == "private") return std::string();
    // "none: no namespaces" gives "no namespaces", as the prefix is 6 characters long; other text
    // is passed on whole.
    return value.rfind("none: ", 0) == 0 ? value.substr(6) : value;
  }();
  return why;
}

bool PrivateWorldRequired() {
  const char* setting = std::getenv("UPDATE_TESTS_REQUIRE_PRIVATE_WORLD");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

bool NeedPrivateWorld() {
  Needed() = true;
  return true;
}

// GoogleTest takes ownership of the object and runs its SetUp before the first test.
void CheckPrivateWorld() {
  ::testing::AddGlobalTestEnvironment(new WorldCheck);
}

}  // namespace support
