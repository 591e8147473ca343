// Shared set-up for the framework's in-process tests: the built Update.app is
// the main bundle, a silent headless backend shows nothing, and every test
// ends with nothing left alive.
#pragma once

#include <Carbon/Carbon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFBundleInternal.h"
#include "TApplication.h"
#include "TCarbonEvent.h"
#include "TWindow.h"
#include "support/Released.h"
#include "testing/TestPlane.h"

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
    testplane::StartHeadless("");
    mBaseline = testplane::LiveCFObjects();
  }
  void TearDown() override {
    testplane::Reset();
    support::ExpectToolboxReleased();
    EXPECT_EQ(testplane::LiveCFObjects(), mBaseline) << testplane::LiveSummary();
    host::BundleSetMainBundleForTesting(nullptr);
  }

  long mBaseline = 0;
};

// Sends a freshly made event to a target and answers the status that came back.
inline OSStatus Send(
    EventTargetRef target, UInt32 eventClass, UInt32 kind,
    const std::vector<std::pair<EventParamName, std::pair<EventParamType, std::string>>>&
        parameters = {}) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, eventClass, kind, 0, 0, &event) != noErr) return -1;
  for (const auto& [name, typed] : parameters)
    SetEventParameter(event, name, typed.first, static_cast<UInt32>(typed.second.size()),
                      typed.second.data());
  OSStatus status = SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return status;
}

template <class T>
std::pair<EventParamType, std::string> Value(EventParamType type, const T& value) {
  return {type, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

inline std::pair<EventParamName, std::pair<EventParamType, std::string>> Command(UInt32 id) {
  HICommandExtended command{};
  command.commandID = id;
  return {kEventParamDirectObject, Value(typeHICommand, command)};
}
