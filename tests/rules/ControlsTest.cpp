// The generic controls beyond buttons: a scrolling text's keys and lines, a
// progress bar's range, and views shown, hidden, enabled and disabled, as
// the focus and the default and cancel buttons follow them.
#include "RulesTest.h"
#include "toolbox/ScrollingText.h"

namespace rules {
namespace {

// Thirty numbered lines.
CFStringRef MakeLines() {
  std::string text;
  for (int line = 1; line <= 30; ++line) text += "line " + std::to_string(line) + "\n";
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

void SetText(ControlRef control, CFStringRef text) {
  ASSERT_EQ(SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                           sizeof(CFStringRef), &text),
            noErr);
}

TEST_F(RulesTest, ScrollingTextTakesTheFocusAndScrollsByItsKeys) {
  WindowRef window = Show("Panes");
  ControlRef text = Control(window, "text");
  CFStringRef lines = MakeLines();
  SetText(text, lines);
  CFRelease(lines);
  // 30 lines, 5 shown at once: the first line shown goes from 0 to 25.
  EXPECT_EQ(ScrollingTextLines(text).size(), 30u);
  EXPECT_EQ(ScrollingTextPageLines(text), 5);
  EXPECT_EQ(GetControl32BitMaximum(text), 25);
  EXPECT_EQ(Focused(window), "One");
  Key("Tab");
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, text);
  struct Step {
    const char* key;
    SInt32 line;
    int beeps;
  };
  // A page is the lines shown less one; nothing further beeps.
  const Step steps[] = {{"Down", 1, 0}, {"PageDown", 5, 0}, {"Space", 9, 0},
                        {"End", 25, 0}, {"Down", 25, 1},    {"PageUp", 21, 1},
                        {"Up", 20, 1},  {"Home", 0, 1},     {"Up", 0, 2}};
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(GetControl32BitValue(text), step.line) << step.key;
    EXPECT_EQ(Beeps(), step.beeps) << step.key;
  }
  // Return is still the default button's, Tab still moves on.
  EXPECT_EQ(Key("Return"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'one '}));
  Key("Tab");
  EXPECT_EQ(Focused(window), "One");
  // A wheel or a scroll bar puts it anywhere in its range.
  EXPECT_EQ(InputScrollControl(text, 12), noErr);
  EXPECT_EQ(GetControl32BitValue(text), 12);
  EXPECT_EQ(InputScrollControl(text, 99), noErr);
  EXPECT_EQ(GetControl32BitValue(text), 25);
  // A shorter text brings the range in.
  CFStringRef shorter = CFSTR("one line");
  SetText(text, shorter);
  EXPECT_EQ(GetControl32BitMaximum(text), 0);
  EXPECT_EQ(GetControl32BitValue(text), 0);
  DisposeWindow(window);
}

TEST_F(RulesTest, HiddenAndDisabledControlsTakeNoFocusOrPress) {
  WindowRef window = Show("Panes");
  ControlRef first = Control(window, "pan1"), second = Control(window, "pan2");
  // Only the shown pane's controls walk the focus; the disabled one is
  // passed over.
  EXPECT_EQ(Focused(window), "One");
  Key("Tab");
  Key("Tab");
  EXPECT_EQ(Focused(window), "One");
  EXPECT_EQ(Key("Escape"), eventNotHandledErr) << "the cancel button is hidden";
  EXPECT_EQ(InputPressControl(Control(window, "two ")), errControlHiddenOrDisabled);
  EXPECT_FALSE(HIViewIsVisible(Control(window, "two ")));
  EXPECT_TRUE(IsControlVisible(Control(window, "two ")));

  // Hiding the pane with the focus takes the focus away; the other pane's
  // buttons are the default and cancel ones now.
  HIViewSetVisible(first, false);
  HIViewSetVisible(second, true);
  EXPECT_EQ(Focused(window), "none");
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(Focused(window), "Two");
  EXPECT_EQ(Key("Escape"), noErr);
  EXPECT_EQ(Key("Return"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'two ', 'two '}));

  // Disabling the focused control takes the focus away; enabling one makes
  // it take the focus again.
  DisableControl(Control(window, "two "));
  EXPECT_FALSE(IsControlEnabled(Control(window, "two ")));
  EXPECT_EQ(Focused(window), "none");
  EXPECT_EQ(Key("Return"), errControlHiddenOrDisabled);
  EnableControl(Control(window, "thre"));
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(Focused(window), "Three");
  DisposeWindow(window);
}

TEST_F(RulesTest, ProgressBarKeepsItsValueInItsRange) {
  WindowRef window = Show("Panes");
  ControlRef bar = Control(window, "prog");
  // The nib's value past the maximum is brought in.
  EXPECT_EQ(GetControl32BitValue(bar), 100);
  SetControl32BitMaximum(bar, 40);
  EXPECT_EQ(GetControl32BitValue(bar), 40);
  SetControl32BitValue(bar, -5);
  EXPECT_EQ(GetControl32BitValue(bar), 0);
  SetControl32BitMinimum(bar, 10);
  EXPECT_EQ(GetControl32BitValue(bar), 10);
  SetControl32BitValue(bar, 25);
  EXPECT_EQ(GetControl32BitValue(bar), 25);
  EXPECT_EQ(GetControl32BitMinimum(bar), 10);
  EXPECT_EQ(GetControl32BitMaximum(bar), 40);

  Boolean indeterminate = true;
  EXPECT_EQ(SetControlData(bar, kControlEntireControl, kControlProgressBarIndeterminateTag,
                           sizeof indeterminate, &indeterminate),
            noErr);
  indeterminate = false;
  Size size = 0;
  EXPECT_EQ(GetControlData(bar, kControlEntireControl, kControlProgressBarIndeterminateTag,
                           sizeof indeterminate, &indeterminate, &size),
            noErr);
  EXPECT_TRUE(indeterminate);
  EXPECT_EQ(size, static_cast<Size>(sizeof(Boolean)));
  // Only a progress bar is one; a button has no value.
  ControlRef button = Control(window, "one ");
  EXPECT_EQ(SetControlData(button, kControlEntireControl, kControlProgressBarIndeterminateTag,
                           sizeof indeterminate, &indeterminate),
            errDataNotSupported);
  SetControl32BitValue(button, 5);
  EXPECT_EQ(GetControl32BitValue(button), 0);
  DisposeWindow(window);
}

// The settings a control takes as data: which button is the default, which
// text is the current one of a list, the kind of outcome a text reports.
TEST_F(RulesTest, ControlDataSettingsChangeTheModelAndItsRules) {
  WindowRef window = Show("Dialog");
  ControlRef cancel = Control(window, "canc"), ok = Control(window, "ok  ");
  ControlRef text = Control(window, "text");
  auto set = [](ControlRef control, ResType tag, auto value) {
    return SetControlData(control, kControlEntireControl, tag, sizeof value, &value);
  };
  // The default moves: Return presses the new one, and the focus starts there.
  EXPECT_EQ(set(ok, kControlPushButtonDefaultTag, Boolean(false)), noErr);
  EXPECT_EQ(set(cancel, kControlPushButtonDefaultTag, Boolean(true)), noErr);
  ClearKeyboardFocus(window);
  AdvanceKeyboardFocus(window);
  EXPECT_EQ(Focused(window), "Cancel");
  EXPECT_EQ(Key("Return"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'canc'}));

  EXPECT_EQ(set(text, kControlStaticTextCurrentTag, Boolean(true)), noErr);
  EXPECT_EQ(set(text, kControlStaticTextAlertTypeTag, AlertType(kAlertStopAlert)), noErr);
  Boolean current = false;
  AlertType kind = kAlertPlainAlert;
  Size size = 0;
  EXPECT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextCurrentTag,
                           sizeof current, &current, &size),
            noErr);
  EXPECT_TRUE(current);
  EXPECT_EQ(size, static_cast<Size>(sizeof(Boolean)));
  EXPECT_EQ(GetControlData(text, kControlEntireControl, kControlStaticTextAlertTypeTag, sizeof kind,
                           &kind, &size),
            noErr);
  EXPECT_EQ(kind, kAlertStopAlert);
  // Each on its own kind of control, with data of its own size and range.
  EXPECT_EQ(set(ok, kControlStaticTextCurrentTag, Boolean(true)), errDataNotSupported);
  EXPECT_EQ(set(text, kControlPushButtonDefaultTag, Boolean(true)), errDataNotSupported);
  EXPECT_EQ(set(text, kControlStaticTextAlertTypeTag, Boolean(true)), paramErr);
  EXPECT_EQ(set(text, kControlStaticTextAlertTypeTag, AlertType(7)), paramErr);
  DisposeWindow(window);
}

// A front end that shows a scrolling text in fewer lines and columns than
// its frame gives it the page: the lines, the range and the keys follow it,
// the first line shown keeping its share of the text.
TEST_F(RulesTest, ScrollingTextFollowsThePageAFrontEndShows) {
  WindowRef window = Show("Panes");
  ControlRef text = Control(window, "text");
  CFStringRef lines = MakeLines();
  SetText(text, lines);
  CFRelease(lines);
  SetControl32BitValue(text, 10);  // of 25: 5 lines of 30 at once
  SetScrollingTextPage(text, 4, 2);
  // "line 10" is broken in four columns: "line" / "10", and so on.
  EXPECT_EQ(ScrollingTextLines(text).size(), 60u);
  EXPECT_EQ(GetControl32BitMaximum(text), 58);
  EXPECT_EQ(GetControl32BitValue(text), 23);  // 10 of 25 is 23 of 58
  Key("Tab");
  Key("PageDown");  // a page is the lines shown less one, at least one
  EXPECT_EQ(GetControl32BitValue(text), 24);
  // The frame's own size again.
  SetScrollingTextPage(text, ScrollingTextColumns(text), 0);
  SetScrollingTextPage(text, 0, 0);
  EXPECT_EQ(ScrollingTextLines(text).size(), 30u);
  EXPECT_EQ(GetControl32BitMaximum(text), 25);
  DisposeWindow(window);
}

TEST(ScrollingTextLayout, WrapsAtBlanksAndBreaksWhatCannotFit) {
  struct Case {
    std::string text;
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"one\n\ntwo\n", 10, {"one", "", "two"}},
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"ab  cd", 3, {"ab ", "cd"}},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 4, {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E"}},
      {"e\xCC\x81t\xC3\xA9 fin", 4, {"e\xCC\x81t\xC3\xA9", "fin"}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(WrapLines(each.text, each.columns), each.lines) << each.text;
  }
}

}  // namespace
}  // namespace rules
