// The private world a test program runs in: tests/support/launcher makes it
// (its own /tmp, process list and home) and says so in UPDATE_TEST_WORLD.
// Outside a world, the tests of a program that needs one are skipped, each
// saying why; with UPDATE_TESTS_REQUIRE_PRIVATE_WORLD=1 (CI sets it) every
// test fails instead, so that a suite cannot pass without its worlds.
#pragma once

#include <string>

namespace support {

// Why this test program does not run in a private world; empty when it does.
// A program that asks (or uses Launcher.h) needs its world.
const std::string& WhyNoPrivateWorld();

// Whether a test that cannot have the private world it needs is to fail,
// saying why, rather than be skipped.
bool PrivateWorldRequired();

// For tests that use what the world keeps apart (the hand-off directory in
// /tmp, the process list) without starting a program: a test program that
// calls this runs none of its tests outside a private world, as one that
// starts programs through Process. (This and WhyNoPrivateWorld are defined
// in Launcher.cpp: a program that uses either links in what marks it.)
void RequirePrivateWorld();

// Called once by main, before the tests run: outside a world, every test
// fails where the world is required, else those of a program that needs it
// are skipped.
void CheckPrivateWorld();
// For Launcher.cpp: marks this program as one that needs its world, and
// answers why there is none without marking it.
bool NeedPrivateWorld();
const std::string& PrivateWorldMissing();

}  // namespace support
