// The event core and the application object: registration, delivery, the
// command dispatch, and the nib and menu bar at start-up.
#include "FrameworkTest.h"
#include "events/EventModel.h"
#include "toolbox/MenuModel.h"

namespace {

// An application whose command hook answers as told and counts its calls.
class CountingApp : public TApplication {
 public:
  CountingApp(bool answer = true)
      : TApplication(CFSTR("MenuBar"), CFSTR("Update")), mAnswer(answer) {}
  bool HandleCommand(const HICommandExtended& command) override {
    // Recorded before answering, so a command the hook turns down is counted too.
    mCommands.push_back(command.commandID);
    return mAnswer;
  }
  using TApplication::Init;
  bool mAnswer;
  std::vector<UInt32> mCommands;
};

// A handler object that registers only when asked.
class Probe : public TEventHandler {
 public:
  OSStatus HandleEvent(EventHandlerCallRef, TCarbonEvent&) override { return eventNotHandledErr; }
  EventTargetRef GetEventTarget() override { return GetApplicationEventTarget(); }
  OSStatus Register() {
    // The list never changes, so registering twice offers the same single event type again.
    static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
    return RegisterForEvents(1, kEvents);
  }
  using TEventHandler::GetEventHandler;
};

TEST_F(FrameworkTest, HandlerObjectsShareOneProcedureAndInstallLazily) {
  Probe idle;
  EXPECT_EQ(testplane::InstalledHandlers(), 0) << "an object that never registers installs nothing";
  {
    Probe first, second;
    ASSERT_EQ(first.Register(), noErr);
    ASSERT_EQ(first.Register(), noErr);
    ASSERT_EQ(second.Register(), noErr);
    EXPECT_EQ(testplane::InstalledHandlers(), 2)
        << "a second registration adds to the same handler";
    // Objects share one procedure, so it cannot be what tells them apart; each still has a handler
    // of its own, as the count of 2 shows.
    EXPECT_EQ(first.GetEventHandler()->proc, second.GetEventHandler()->proc);
    // The repeated type is not stored twice: after two registrations the first object's handler
    // still lists one entry.
    EXPECT_EQ(first.GetEventHandler()->types.size(), 1u);
  }
  // Leaving the block destroyed both objects, and each must have taken its handler with it.
  EXPECT_EQ(testplane::InstalledHandlers(), 0);
}

TEST_F(FrameworkTest, CommandDispatchAnswersByTheHook) {
  struct Case {
    UInt32 eventClass, kind;
    bool hookAnswer;
    OSStatus expected;
    // Zero for the rows whose class or kind is not a command to process: the hook must not even be
    // asked, whatever it would answer.
    size_t hookCalls;
  };
  const Case cases[] = {
      {kEventClassCommand, kEventCommandProcess, true, noErr, 1},
      {kEventClassCommand, kEventCommandProcess, false, eventNotHandledErr, 1},
      {kEventClassCommand, 3, true, eventNotHandledErr, 0},
      {kEventClassWindow, kEventWindowClose, true, eventNotHandledErr, 0},
  };
  for (const Case& test : cases) {
    CountingApp app(test.hookAnswer);
    // Bypass the target's walk: the application's own answer is what counts.
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, test.eventClass, test.kind, 0, 0, &event), noErr);
    // Every row carries a full command parameter, so the last two are turned away for their kind
    // or class and not for lack of a command.
    auto command = Command('abcd').second;
    SetEventParameter(event, kEventParamDirectObject, command.first,
                      static_cast<UInt32>(command.second.size()), command.second.data());
    TCarbonEvent wrapped(event);
    EXPECT_EQ(app.HandleEvent(nullptr, wrapped), test.expected);
    EXPECT_EQ(app.mCommands.size(), test.hookCalls);
    // Wrapping the event leaves the test's own reference from CreateEvent in place, so it is given
    // back here in each round.
    ReleaseEvent(event);
  }
}

TEST_F(FrameworkTest, UnhandledCommandReachesTheStandardHandler) {
  CountingApp app(false);
  EXPECT_EQ(Send(GetApplicationEventTarget(), kEventClassCommand, kEventCommandProcess,
                 {Command('zzzz')}),
            eventNotHandledErr);
  // Exactly one entry: the hook saw the command once and its refusal is what let the event go on.
  EXPECT_EQ(app.mCommands, std::vector<UInt32>{'zzzz'});
  // The quit command falls through the program to the toolbox's own handling.
  EXPECT_EQ(Send(GetApplicationEventTarget(), kEventClassCommand, kEventCommandProcess,
                 {Command(kHICommandQuit)}),
            noErr);
  EXPECT_TRUE(testplane::HasLine("quit"));
}

TEST_F(FrameworkTest, BaseApplicationAnswersNotHandled) {
  TApplication app(CFSTR("MenuBar"), CFSTR("Update"));
  EXPECT_EQ(Send(GetApplicationEventTarget(), kEventClassCommand, kEventCommandProcess,
                 {Command('new ')}),
            eventNotHandledErr);
}

TEST_F(FrameworkTest, StartUpInstallsTheMenuBarAndDisposesTheNib) {
  CountingApp app;
  EXPECT_EQ(testplane::InstalledHandlers(), 1);
  // The nib is only needed while the menu bar is read from it; the menus checked below must
  // outlast it.
  EXPECT_EQ(testplane::NibReferences(), 0);
  ASSERT_NE(GetMenuHandle(1), nullptr);
  EXPECT_EQ(CountMenuItems(GetMenuHandle(1)), 3);
}

TEST_F(FrameworkTest, StartUpFailuresStopAtTheFirstStep) {
  struct Case {
    const char* failing;
    bool handlerInstalled;
    bool menuBarSet;
    // What an explicit Init answers. A failed InstallEventHandler is reported as paramErr whatever
    // the underlying status, while the other rows pass the injected status on.
    OSStatus initStatus;
  };
  const Case cases[] = {
      {"AddEventTypesToHandler", true, false, -1},
      {"InstallEventHandler", false, false, paramErr},
      {"CreateNibReference", true, false, -43},
      {"SetMenuBarFromNib", true, false, -10962},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.failing);
    // A menu left from earlier would make GetMenuHandle(1) answer and hide that this start-up
    // never reached its menu bar.
    MenuBar().clear();
    // Armed for two calls, one for the Init the constructor runs and one for the explicit Init
    // below. Where paramErr is expected, -1 is injected instead, to show that Init replaces it.
    testplane::InjectFault(test.failing, test.initStatus == paramErr ? -1 : test.initStatus, 2);
    {
      CountingApp app;
      // When only adding the types fails, the handler already exists and stays with the object, so
      // the count is still 1.
      EXPECT_EQ(testplane::InstalledHandlers(), test.handlerInstalled ? 1 : 0);
      EXPECT_EQ(GetMenuHandle(1) != nullptr, test.menuBarSet);
      EXPECT_EQ(testplane::NibReferences(), 0) << "the nib is disposed on every way out";
      // A second Init (the fault still armed once more) answers the failing status.
      EXPECT_EQ(app.Init(CFSTR("MenuBar"), CFSTR("Update")), test.initStatus);
    }
    // The same pair of calls that ends one test and starts the next, made after the application is
    // destroyed so that each row begins afresh.
    testplane::Reset();
    testplane::StartHeadless("");
  }
}

TEST_F(FrameworkTest, EveryDeliveryReleasesTheEventOnce) {
  CountingApp app;
  // Three rounds, with the application still alive at the check, so a reference kept per delivery
  // shows as a count above zero.
  for (int i = 0; i < 3; ++i)
    Send(GetApplicationEventTarget(), kEventClassCommand, kEventCommandProcess, {Command('new ')});
  EXPECT_EQ(testplane::EventRetains(), 0);
}

}  // namespace
