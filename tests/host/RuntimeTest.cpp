// The object base as other folders use it, faults and counters.
#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "Counters.h"
#include "Faults.h"
#include "HostTest.h"

namespace {

// Exercises the object base, the boolean constants, injected faults and named counters through
// their public calls. A Widget sets its creator's bool from its destructor, so a test sees exactly
// when a release frees it; that bool must outlive the widget. Faults and counters are shared by
// name, so the last two tests undo what they set.
struct Widget : host::Object {
  explicit Widget(bool* freed) : host::Object("TestWidget"), freed_(freed) {}
  ~Widget() override { *freed_ = true; }
  bool* freed_;
};

using RuntimeTest = HostTest;

TEST_F(RuntimeTest, ObjectsOfOtherFoldersAreCountedAndFreed) {
  bool freed = false;
  auto* widget = new Widget(&freed);
  EXPECT_EQ(host::LiveObjectCount("TestWidget"), 1);
  EXPECT_EQ(host::LiveObjectSummary(), "TestWidget=1");
  EXPECT_STREQ(host::TypeNameForID(CFGetTypeID(widget)), "TestWidget");
  EXPECT_EQ(host::TypeIDForName("TestWidget"), CFGetTypeID(widget));
  // The retain and first release cancel out, so the flag stays false; the second release gives up
  // the creator's reference and runs the destructor.
  CFRetain(widget);
  CFRelease(widget);
  EXPECT_FALSE(freed);
  CFRelease(widget);
  EXPECT_TRUE(freed);

  bool immortalFreed = false;
  auto* immortal = new Widget(&immortalFreed);
  // An immortal object drops out of the live count while it still exists, and a release no longer
  // frees it.
  host::MakeImmortal(immortal);
  EXPECT_EQ(host::LiveObjectCount("TestWidget"), 0);
  CFRelease(immortal);
  EXPECT_FALSE(immortalFreed);
  delete immortal;  // a test may; the count stays right
}

TEST_F(RuntimeTest, BooleansAreTwoConstants) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  CFRelease(kCFBooleanTrue);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  // A string is neither constant, so it reads as false whatever its text.
  EXPECT_FALSE(CFBooleanGetValue(reinterpret_cast<CFBooleanRef>(CFSTR("true"))));
}

TEST(Faults, CountSkipAndListener) {
  std::vector<std::pair<std::string, OSStatus>> fired;
  FaultSetListener([&](const char* name, OSStatus status) { fired.emplace_back(name, status); });
  // Skip 1, then fail 2: the four checks give 0, -43, -43, 0.
  FaultInject("CreateNibReference", -43, 2, 1);
  std::vector<OSStatus> seen(4);
  for (OSStatus& status : seen) status = FaultCheck("CreateNibReference");
  EXPECT_EQ(seen, (std::vector<OSStatus>{0, -43, -43, 0}));
  EXPECT_EQ(fired.size(), 2u);
  // With no count given, the fault keeps firing until it is cleared.
  FaultInject("Gestalt", -5551);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FaultCheck("Gestalt"), -5551);
  EXPECT_EQ(FaultCheck("Other"), 0);
  FaultClearAll();
  EXPECT_EQ(FaultCheck("Gestalt"), 0);
  // The listener holds a reference to the local vector, so it must be gone before the test
  // returns.
  FaultSetListener(nullptr);
}

TEST(Counters, AddAndGet) {
  EXPECT_EQ(CounterGet("test.windows"), 0);
  CounterAdd("test.windows", 2);
  CounterAdd("test.windows", -1);
  EXPECT_EQ(CounterGet("test.windows"), 1);
  CounterAdd("test.windows", -1);
}

}  // namespace
