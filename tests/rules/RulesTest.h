// The interaction rules in process: a scratch bundle whose nib holds the
// windows and menus the rules are tried on, the scripted user's backend
// writing down beeps and opened menus, and the commands that reach the
// windows and the application.
#pragma once

#include <Carbon/Carbon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFBundleInternal.h"
#include "support/Updater.h"
#include "testing/TestPlane.h"
#include "toolbox/Input.h"
#include "toolbox/WindowModel.h"

namespace rules {

// Signatures and commands are four characters, filled up with blanks as in "ok  ", and the blanks
// count when a control is looked up. The tests lean on details here: the progress bar's value of
// 150 lies above its maximum of 100 to show it being brought in, "pan2" starts hidden, and the
// button "thre" of "Panes" starts disabled. Changing the order, the defaults or these values
// changes what the focus and range tests see.
inline const char* kNib = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <menubar name="MenuBar">
    <menu id="1" title="Update">
      <item title="About" command="abou"/>
      <item title="Quit" command="quit" key="q"/>
    </menu>
    <menu id="128" title="File">
      <item title="New" command="new " key="n"/>
      <item title="Close" command="clos" key="w" autodisable="true"/>
    </menu>
  </menubar>
  <window name="Three" title="Three" x="100" y="80" width="300" height="100">
    <button signature="one " command="one " x="10" y="60" width="80" height="24" title="One"/>
    <pane>
      <button signature="two " command="two " x="100" y="60" width="80" height="24" title="Two"
              default="true"/>
    </pane>
    <button signature="thre" command="thre" x="190" y="60" width="80" height="24" title="Three"/>
  </window>
  <window name="Dialog" title="Dialog" x="100" y="80" width="300" height="100">
    <text signature="text" x="10" y="10" width="280" height="40" text="Go on?"/>
    <button signature="canc" command="canc" x="100" y="60" width="80" height="24" title="Cancel"
            cancel="true"/>
    <button signature="ok  " command="ok  " x="190" y="60" width="80" height="24" title="OK"
            default="true"/>
  </window>
  <window name="Panes" title="Panes" x="100" y="80" width="400" height="200">
    <pane signature="pan1">
      <scrolltext signature="text" x="10" y="10" width="160" height="100"/>
      <button signature="one " command="one " x="200" y="160" width="80" height="24" title="One"
              default="true"/>
    </pane>
    <pane signature="pan2" visible="false">
      <progress signature="prog" x="10" y="10" width="200" height="20" maximum="100"
                value="150"/>
      <button signature="two " command="two " x="200" y="160" width="80" height="24" title="Two"
              default="true" cancel="true"/>
    </pane>
    <button signature="thre" command="thre" x="300" y="160" width="80" height="24" title="Three"
            enabled="false"/>
  </window>
  <window name="Bare" title="Bare" x="100" y="80" width="300" height="100">
    <text signature="text" x="10" y="10" width="280" height="40" text="Nothing to press"/>
  </window>
</nib>
)";

// The last argument is the fixture's mCommands, handed over when the handler is installed.
// Returning noErr ends the command here, while eventNotHandledErr passes it on to the next
// handler.
inline OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* list) {
  HICommandExtended command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                    &command);
  // Only the test's own commands are taken; the toolbox's go on.
  if (command.commandID == kHICommandQuit || command.commandID == kHICommandAbout)
    return eventNotHandledErr;
  static_cast<std::vector<UInt32>*>(list)->push_back(command.commandID);
  return noErr;
}

class RulesTest : public ::testing::Test {
 protected:
  // The order matters: the bundle's files are written before it becomes the main bundle, the nib
  // is looked up by name in that bundle, and the menu bar is read from the nib.
  void SetUp() override {
    support::WriteFile(mScratch / "Test.app/Contents/Info.plist",
                       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                       "<key>CFBundleDevelopmentRegion</key><string>English</string>"
                       "</dict></plist>");
    support::WriteFile(mScratch / "Test.app/Contents/Resources/Test.nib", kNib);
    host::BundleSetMainBundleForTesting((mScratch / "Test.app").c_str());
    testplane::StartHeadless("");
    ASSERT_EQ(CreateNibReference(CFSTR("Test"), &mNib), noErr);
    ASSERT_EQ(SetMenuBarFromNib(mNib, CFSTR("MenuBar")), noErr);
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    // The handler keeps a pointer into this fixture, so it must be removed before the fixture
    // goes; TearDown does that first.
    InstallEventHandler(GetApplicationEventTarget(), RecordCommand, 1, kCommands, &mCommands,
                        &mApplicationHandler);
  }
  void TearDown() override {
    RemoveEventHandler(mApplicationHandler);
    DisposeNibReference(mNib);
    testplane::Reset();
    // Counted after the fixture has given back its own handler and nib, so anything found here was
    // left behind elsewhere. A test must dispose of each window it shows.
    EXPECT_EQ(testplane::InstalledHandlers(), 0) << testplane::LiveSummary();
    EXPECT_EQ(testplane::LiveWindows(), 0);
    host::BundleSetMainBundleForTesting(nullptr);
  }

  // A window of the nib, shown, with its focus advanced as a window of the
  // framework has it.
  WindowRef Show(const char* name) {
    WindowRef window = nullptr;
    CFStringRef text = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    EXPECT_EQ(CreateWindowFromNib(mNib, text, &window), noErr);
    // The string was made by a Create call, so it is this method's to release, also when no window
    // came back.
    CFRelease(text);
    if (window == nullptr) return nullptr;
    ShowWindow(window);
    // With no focus yet, this step picks the first one. In "Panes" it lands on the default button
    // One, although the scrolling text comes earlier in the nib.
    AdvanceKeyboardFocus(window);
    return window;
  }

  // The signature must have at least four characters, as four are read whatever its length. The
  // result is null when the window has no such control.
  static ControlRef Control(WindowRef window, const char* signature) {
    ControlID id{0, 0};
    // Packs the characters with the first one highest, as a four-character constant has them: "one
    // " becomes 0x6F6E6520. The cast keeps a character above 0x7F from being extended with its
    // sign over the others.
    for (int i = 0; i < 4; ++i) id.signature = id.signature << 8 | static_cast<UInt8>(signature[i]);
    ControlRef control = nullptr;
    GetControlByID(window, &id, &control);
    return control;
  }

  static std::string Focused(WindowRef window) {
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    // Tells controls apart by their text, with "none" for no focus at all.
    return focus == nullptr ? "none" : focus->text;
  }

  static OSStatus Key(const char* name) {
    KeyPress key;
    EXPECT_TRUE(ParseKeyName(name, &key)) << name;
    // The status goes back to the test, which can then tell a key that was taken from one nobody
    // handled, such as Escape with the cancel button hidden.
    return InputKey(key);
  }

  // A running total for the test; a table of steps therefore lists the sum so far, not the beeps
  // of each step.
  int Beeps() const {
    int count = 0;
    for (const std::string& line : testplane::TranscriptLines()) count += line == "beep";
    return count;
  }

  support::ScratchDir mScratch;
  IBNibRef mNib = nullptr;
  EventHandlerRef mApplicationHandler = nullptr;
  std::vector<UInt32> mCommands;  // every command the application received
};

}  // namespace rules
