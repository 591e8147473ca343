// Keys and clicks at a window: the focus, the default and cancel buttons,
// the menus' keys, and what closing the last window means.
#include "RulesTest.h"
#include "toolbox/Backend.h"
#include "toolbox/MenuModel.h"

namespace rules {
namespace {

TEST_F(RulesTest, FocusStartsOnTheDefaultButtonAndWalksTheViewsInOrder) {
  WindowRef window = Show("Three");
  EXPECT_EQ(Focused(window), "Two");
  struct Step {
    const char* key;
    const char* focus;
  };
  // Tab, Right and Down go on; BackTab, Left and Up go back; both wrap.
  const Step steps[] = {{"Tab", "Three"},  {"Tab", "One"},      {"Right", "Two"},
                        {"Down", "Three"}, {"BackTab", "Two"},  {"Left", "One"},
                        {"Up", "Three"},   {"Shift+Tab", "Two"}};
  for (const Step& step : steps) {
    EXPECT_EQ(Key(step.key), noErr) << step.key;
    EXPECT_EQ(Focused(window), step.focus) << step.key;
  }
  // A disabled button is passed over.
  Control(window, "thre")->enabled = false;
  EXPECT_EQ(Key("Tab"), noErr);
  EXPECT_EQ(Focused(window), "One");
  EXPECT_TRUE(mCommands.empty());
}

TEST_F(RulesTest, ReturnAndSpacePressTheFocusedButton) {
  WindowRef window = Show("Three");
  EXPECT_EQ(Key("Return"), noErr);
  Key("Tab");
  EXPECT_EQ(Key("Space"), noErr);
  Key("Tab");
  EXPECT_EQ(Key("Return"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'two ', 'thre', 'one '}));
  // With no focus Return is the default button's; Space does nothing.
  ClearKeyboardFocus(window);
  EXPECT_EQ(Key("Space"), eventNotHandledErr);
  EXPECT_EQ(Key("Return"), noErr);
  EXPECT_EQ(mCommands.back(), UInt32('two '));
  // A disabled default button is refused with a beep.
  Control(window, "two ")->enabled = false;
  EXPECT_EQ(Key("Return"), errControlHiddenOrDisabled);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(mCommands.size(), 4u);
}

TEST_F(RulesTest, EscapePressesTheCancelButtonOnlyWhereThereIsOne) {
  Show("Dialog");
  EXPECT_EQ(Key("Escape"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'canc'}));
  WindowRef three = Show("Three");
  EXPECT_EQ(Key("Escape"), eventNotHandledErr);
  EXPECT_EQ(mCommands.size(), 1u);
  EXPECT_EQ(Focused(three), "Two");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(RulesTest, WindowWithoutButtonsTakesNoKeys) {
  WindowRef window = Show("Bare");
  EXPECT_EQ(Focused(window), "none");
  EXPECT_EQ(Key("Tab"), noErr);
  EXPECT_EQ(Focused(window), "none");
  EXPECT_EQ(Key("Escape"), eventNotHandledErr);
  EXPECT_EQ(Key("Return"), errControlHiddenOrDisabled);
  EXPECT_EQ(Key("x"), eventNotHandledErr);
  EXPECT_TRUE(mCommands.empty());
}

TEST_F(RulesTest, AClickFocusesThenPresses) {
  WindowRef window = Show("Three");
  EXPECT_EQ(InputClickControl(Control(window, "one ")), noErr);
  EXPECT_EQ(Focused(window), "One");
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'one '}));
  Control(window, "thre")->enabled = false;
  EXPECT_EQ(InputClickControl(Control(window, "thre")), errControlHiddenOrDisabled);
  EXPECT_EQ(Focused(window), "One");
}

TEST_F(RulesTest, MenuKeysComeBeforeTheWindow) {
  Show("Three");
  EXPECT_EQ(Key("Ctrl+n"), noErr);
  EXPECT_EQ(Key("Ctrl+N"), noErr);
  EXPECT_EQ(mCommands, (std::vector<UInt32>{'new ', 'new '}));
  // Close turns itself off before each use, and nothing here turns it on.
  EXPECT_NE(Key("Ctrl+w"), noErr);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Key("Ctrl+j"), eventNotHandledErr);
  EXPECT_EQ(Key("F10"), noErr);
  EXPECT_EQ(Key("Alt+f"), noErr);
  EXPECT_EQ(Key("Alt+u"), noErr);
  EXPECT_EQ(Key("Alt+z"), eventNotHandledErr);
  std::vector<std::string> opened;
  for (const std::string& line : testplane::TranscriptLines())
    if (line.rfind("menu \"", 0) == 0) opened.push_back(line);
  EXPECT_EQ(opened, (std::vector<std::string>{"menu \"Update\" opened", "menu \"File\" opened",
                                              "menu \"Update\" opened"}));
}

TEST_F(RulesTest, MenusTakeTheFirstLetterNoMenuBeforeThemHas) {
  struct Case {
    std::vector<std::string> titles;
    std::string mnemonics;  // one letter a menu, '-' for none
  };
  const Case cases[] = {
      {{"File", "Format", "Help"}, "foh"},
      {{"\u00c9dition", "Fen\u00eatre"}, "df"},
      {{"File", "FILE", "F"}, "fi-"},
      {{"2D", "...", ""}, "2--"},
  };
  for (const Case& test : cases) {
    std::vector<std::unique_ptr<OpaqueMenuRef>> menus;
    for (const std::string& title : test.titles) {
      menus.push_back(std::make_unique<OpaqueMenuRef>());
      menus.back()->title = title;
    }
    SetMenuBar(std::move(menus));
    std::string got;
    for (auto& menu : MenuBar()) got += MenuMnemonic(*menu) ? MenuMnemonic(*menu) : '-';
    EXPECT_EQ(got, test.mnemonics) << test.titles[0];
  }
}

// A front end whose menu bar lives in its windows, like a desktop's.
class WindowedMenuBar : public Backend {
 public:
  bool MenuBarStandsAlone() const override { return false; }
  void LoopQuit() override { ++quits; }
  int quits = 0;
};

TEST_F(RulesTest, ClosingTheLastWindowQuitsOnlyWhereTheMenuBarNeedsAWindow) {
  // Where the menu bar stands alone, the program goes on with it.
  WindowRef window = Show("Three");
  ASSERT_EQ(InputCloseWindow(window), noErr);
  EXPECT_EQ(testplane::LiveWindows(), 0);
  EXPECT_FALSE(testplane::HasLine("quit")) << testplane::TranscriptText();

  auto* desktop = new WindowedMenuBar;
  SetCurrentBackend(desktop);
  WindowRef first = Show("Three");
  WindowRef second = Show("Dialog");
  InputCloseWindow(second);
  EXPECT_EQ(desktop->quits, 0);
  // A window the program hides by itself is no user's closing.
  HideWindow(first);
  EXPECT_EQ(desktop->quits, 0);
  ShowWindow(first);
  InputCloseWindow(first);
  EXPECT_EQ(desktop->quits, 1);
}

TEST_F(RulesTest, NewWindowOpensOffsetFromTheOneItWouldCover) {
  WindowRef first = Show("Three");
  WindowRef second = Show("Three");
  WindowRef other = Show("Dialog");
  Rect a, b, c;
  GetWindowBounds(first, 0, &a);
  GetWindowBounds(second, 0, &b);
  GetWindowBounds(other, 0, &c);
  EXPECT_EQ(b.left - a.left, 20);
  EXPECT_EQ(b.top - a.top, 20);
  EXPECT_EQ(b.right - b.left, a.right - a.left);
  // The third stands clear of both.
  EXPECT_EQ(c.left - a.left, 40);
}

}  // namespace
}  // namespace rules
