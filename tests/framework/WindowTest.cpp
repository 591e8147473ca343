// The window class: creation from the nib, its dispatch table, closing and
// disposal.
#include <algorithm>

#include "CFURLInternal.h"
#include "FrameworkTest.h"
#include "events/EventModel.h"
#include "toolbox/MenuModel.h"

namespace {

// Global rather than a member of the window, so that the "destroyed" entry can still be read once
// the window is gone.
std::vector<std::string> gCalls;

// A window that records its hooks and answers its size hooks as told.
class RecordingWindow : public TWindow {
 public:
  RecordingWindow(const char* window = "MainWindow", const char* nib = "Update")
      : TWindow(host::StringMakeConstantString(window), host::StringMakeConstantString(nib)) {}
  // Also runs for windows on the stack, at the end of their scope, so a test that compares the
  // whole list does so while its window lives.
  ~RecordingWindow() override { gCalls.push_back("destroyed"); }
  void Draw() override { gCalls.push_back("draw"); }
  void Activated() override { gCalls.push_back("activated"); }
  void Deactivated() override { gCalls.push_back("deactivated"); }
  void Moved() override { gCalls.push_back("moved"); }
  void Resized() override { gCalls.push_back("resized"); }
  // Point holds v before h, so an mSize of {300, 400} answers a height of 300 and a width of 400.
  Point GetIdealSize() override { return mSize; }
  using TWindow::Init;
  using TWindow::mWindow;
  Point mSize{0, 0};
};

class WindowTest : public FrameworkTest {
 protected:
  // The list outlives each test, and a window destroyed at the end of one leaves an entry behind;
  // clearing it here keeps that out of the next.
  void SetUp() override {
    FrameworkTest::SetUp();
    gCalls.clear();
  }
};

TEST_F(WindowTest, InitWithNullWindowAnswersParamErr) {
  // The nib has no window of this name, so the constructor ends with mWindow null and Init is then
  // tried on an object that holds nothing.
  RecordingWindow window("NoSuchWindow");
  EXPECT_EQ(window.mWindow, nullptr);
  EXPECT_EQ(window.Init(static_cast<WindowRef>(nullptr)), paramErr);
  EXPECT_EQ(window.mWindow, nullptr);
  EXPECT_EQ(testplane::InstalledHandlers(), 0);
}

TEST_F(WindowTest, FailedCreationLeavesAnEmptyObject) {
  // Creation can stop at either of two steps: opening the nib, or making the window from a nib
  // already open.
  for (const char* failing : {"CreateNibReference", "CreateWindowFromNib"}) {
    // Set before the window is constructed, because the constructor is what makes both calls.
    testplane::InjectFault(failing, -43, 1);
    {
      RecordingWindow window;
      EXPECT_EQ(window.mWindow, nullptr) << failing;
      EXPECT_EQ(testplane::InstalledHandlers(), 0);
      EXPECT_EQ(testplane::LiveWindows(), 0);
    }
    // Matters most for the second fault: the nib was opened by then, and its reference has to be
    // given back although no window came of it.
    EXPECT_EQ(testplane::NibReferences(), 0);
  }
}

TEST_F(WindowTest, FailedRegistrationStillDisposesTheWindow) {
  testplane::InjectFault("AddEventTypesToHandler", -1, 1);
  {
    // The window exists before its events are registered, so the object keeps it after the failure
    // and the end of this scope must dispose it.
    RecordingWindow window;
    EXPECT_NE(window.mWindow, nullptr);
    EXPECT_EQ(testplane::LiveWindows(), 1);
  }
  EXPECT_EQ(testplane::LiveWindows(), 0);
}

TEST_F(WindowTest, CloseHidesAndDeletesTheObject) {
  // Made with new because the close event deletes the object; one on the stack would be destroyed
  // twice.
  auto* window = new RecordingWindow;
  window->Show();
  // Copied out first: after the close event the object is gone and its members may not be read.
  WindowRef ref = window->mWindow;
  EXPECT_EQ(Send(GetWindowEventTarget(ref), kEventClassWindow, kEventWindowClose), noErr);
  // Looks at the last entry alone, as showing and hiding the window may record other hooks before
  // it.
  EXPECT_EQ(gCalls.back(), "destroyed");
  EXPECT_EQ(testplane::LiveWindows(), 0);
  EXPECT_TRUE(testplane::HasLine("window \"Update\" hidden"));
}

TEST_F(WindowTest, DisposeFromElsewhereForgetsTheWindow) {
  auto* window = new RecordingWindow;
  // Unlike the close event, this leaves the object alive with mWindow set to null, so the test
  // still has to delete it.
  DisposeWindow(window->mWindow);
  EXPECT_EQ(window->mWindow, nullptr);
  EXPECT_EQ(testplane::LiveWindows(), 0);
  delete window;  // disposes nothing more, removes its handler
}

TEST_F(WindowTest, ContentEventsRunTheNextHandlersFirst) {
  RecordingWindow window;
  static const EventTypeSpec kContent[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowActivated},
                                           {kEventClassWindow, kEventWindowDeactivated}};
  // Records its turn and declines the event, so a noErr from the send can only come from the
  // window's own handler.
  auto next = [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
    gCalls.push_back("next");
    return eventNotHandledErr;
  };
  EventHandlerRef older = nullptr;
  EventTargetRef target = GetWindowEventTarget(window.mWindow);
  // The newest handler stands first in the list. Rotating by one moves it to the end: {next, own}
  // becomes {own, next}.
  ASSERT_EQ(InstallEventHandler(target, next, 3, kContent, nullptr, &older), noErr);
  // Stand it behind the window's own handler, as if it had been there first.
  std::rotate(target->handlers.begin(), target->handlers.begin() + 1, target->handlers.end());
  const char* hooks[] = {"draw", "activated", "deactivated"};
  for (int i = 0; i < 3; ++i) {
    gCalls.clear();
    EXPECT_EQ(Send(target, kEventClassWindow, kContent[i].eventKind), noErr);
    // The window's handler is called first but passes the event on before it runs its hook, hence
    // "next" ahead of the hook's name.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"next", hooks[i]}));
  }
  // Taken off while the window, and so its target, still exists.
  RemoveEventHandler(older);
}

TEST_F(WindowTest, BoundsChangeCallsOneHook) {
  struct Case {
    // Tells an event whose attributes are 0 from one that carries no attributes at all; both must
    // go unhandled.
    bool hasAttributes;
    UInt32 attributes;
    const char* hook;
    OSStatus expected;
  };
  // With both bits set, size wins: the first case expects "resized" alone, with no "moved" beside
  // it.
  const Case cases[] = {
      {true, kWindowBoundsChangeSizeChanged | kWindowBoundsChangeOriginChanged, "resized", noErr},
      {true, kWindowBoundsChangeSizeChanged, "resized", noErr},
      {true, kWindowBoundsChangeOriginChanged, "moved", noErr},
      {true, 0, nullptr, eventNotHandledErr},
      {false, 0, nullptr, eventNotHandledErr},
  };
  RecordingWindow window;
  for (const Case& test : cases) {
    gCalls.clear();
    std::vector<std::pair<EventParamName, std::pair<EventParamType, std::string>>> parameters;
    if (test.hasAttributes)
      parameters.push_back({kEventParamAttributes, Value(typeUInt32, test.attributes)});
    EXPECT_EQ(Send(GetWindowEventTarget(window.mWindow), kEventClassWindow,
                   kEventWindowBoundsChanged, parameters),
              test.expected);
    EXPECT_EQ(gCalls, test.hook ? std::vector<std::string>{test.hook} : std::vector<std::string>{});
  }
}

TEST_F(WindowTest, SizeRequestsAnswerOnlyWithBothCoordinates) {
  struct Case {
    Point size;
    OSStatus expected;
  };
  // A coordinate of 0 means no answer, so {300, 0} and {0, 400} are declined. The test is for zero
  // and not for sign: {-5, -7} is answered.
  const Case cases[] = {{{300, 400}, noErr},
                        {{300, 0}, eventNotHandledErr},
                        {{0, 400}, eventNotHandledErr},
                        {{-5, -7}, noErr}};
  RecordingWindow window;
  for (const Case& test : cases) {
    window.mSize = test.size;
    // Made by hand, since Send releases its event and the answer has to be read back from the
    // event itself.
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowGetIdealSize, 0, 0, &event),
              noErr);
    EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window.mWindow)), test.expected);
    Point answered{0, 0};
    OSStatus read = GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr,
                                      sizeof answered, nullptr, &answered);
    if (test.expected == noErr) {
      ASSERT_EQ(read, noErr);
      EXPECT_EQ(answered.h, test.size.h);
      EXPECT_EQ(answered.v, test.size.v);
    } else {
      EXPECT_EQ(read, eventParameterNotFoundErr) << "'dims' stays unset";
    }
    ReleaseEvent(event);
  }
  // The base hooks answer nothing.
  EXPECT_EQ(
      Send(GetWindowEventTarget(window.mWindow), kEventClassWindow, kEventWindowGetMinimumSize),
      eventNotHandledErr);
}

TEST_F(WindowTest, CloseCommandStatusEnablesTheMenuItem) {
  CFStringRef bar = CFSTR("MenuBar");
  // Brings in the menu bar that GetMenuHandle looks in below. Declared before the window, it is
  // destroyed after it.
  TApplication app(bar, CFSTR("Update"));
  RecordingWindow window;
  MenuRef file = GetMenuHandle(128);
  ASSERT_NE(file, nullptr);
  // Disabled first, so that finding the item enabled at the end proves the window did it. The
  // unknown command in between must leave it disabled.
  DisableMenuCommand(nullptr, kHICommandClose);
  EXPECT_EQ(Send(GetWindowEventTarget(window.mWindow), kEventClassCommand,
                 kEventCommandUpdateStatus, {Command('zzzz')}),
            eventNotHandledErr);
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandClose));
  EXPECT_EQ(Send(GetWindowEventTarget(window.mWindow), kEventClassCommand,
                 kEventCommandUpdateStatus, {Command(kHICommandClose)}),
            noErr);
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandClose));
}

TEST_F(WindowTest, UnknownEventsAreNotHandled) {
  RecordingWindow window;
  EventTargetRef target = GetWindowEventTarget(window.mWindow);
  // Registered only for its eleven kinds: anything else passes by the window.
  EXPECT_EQ(Send(target, kEventClassWindow, 1), eventNotHandledErr);
  // A command the window doesn't know also comes back unhandled, which leaves it free for other
  // handlers.
  EXPECT_EQ(Send(target, kEventClassCommand, kEventCommandProcess, {Command('zzzz')}),
            eventNotHandledErr);
}

// The text setters take only strings: another kind of reference is refused
// (paramErr) and the text stays as it was.
TEST_F(WindowTest, TextSettersRefuseWhatIsNoString) {
  RecordingWindow window;
  ASSERT_NE(window.mWindow, nullptr);
  // No TApplication here, so the test loads the menu bar itself to have a menu item to set.
  IBNibRef nib = nullptr;
  ASSERT_EQ(CreateNibReference(CFSTR("Update"), &nib), noErr);
  ASSERT_EQ(SetMenuBarFromNib(nib, CFSTR("MenuBar")), noErr);
  DisposeNibReference(nib);
  MenuRef menu = GetMenuHandle(1);
  ASSERT_NE(menu, nullptr);
  ControlRef button = nullptr, text = nullptr;
  const ControlID okID = {kHICommandOK, 0}, welcomeID = {'wlcm', 0};
  ASSERT_EQ(GetControlByID(window.mWindow, &okID, &button), noErr);
  ASSERT_EQ(GetControlByID(window.mWindow, &welcomeID, &text), noErr);

  // A real object of another Core Foundation type: the cast fools the compiler, while the object
  // still tells its own type when asked.
  CFURLRef url = host::URLCreateWithPOSIXPath("/tmp", true);
  CFStringRef notAString = reinterpret_cast<CFStringRef>(url);
  EXPECT_EQ(SetWindowTitleWithCFString(window.mWindow, notAString), paramErr);
  EXPECT_EQ(SetControlTitleWithCFString(button, notAString), paramErr);
  EXPECT_EQ(SetMenuItemTextWithCFString(menu, 1, notAString), paramErr);
  // Control data is passed by address, so what goes in is a pointer to the reference, with the
  // reference's size.
  EXPECT_EQ(SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag,
                           sizeof(CFStringRef), &notAString),
            paramErr);
  // The fixture compares the count of live objects at the end, so each one made here must be
  // released.
  CFRelease(url);

  // Takes over the copy and releases it after comparing, so title can be filled again; a null copy
  // counts as different.
  auto same = [](CFStringRef copy, CFStringRef expected) {
    bool equal = copy != nullptr && CFStringEqual(copy, expected);
    if (copy != nullptr) CFRelease(copy);
    return equal;
  };
  CFStringRef title = nullptr;
  ASSERT_EQ(CopyWindowTitleAsCFString(window.mWindow, &title), noErr);
  EXPECT_TRUE(same(title, CFSTR("Update")));
  // A true string is accepted by the same call, so the refusal above was for the kind of object.
  EXPECT_EQ(SetWindowTitleWithCFString(window.mWindow, CFSTR("Renamed")), noErr);
  ASSERT_EQ(CopyWindowTitleAsCFString(window.mWindow, &title), noErr);
  EXPECT_TRUE(same(title, CFSTR("Renamed")));
}

}  // namespace
