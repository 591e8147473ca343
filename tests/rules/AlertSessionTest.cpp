// What the keys, the buttons and the close box do to an alert that is up.
#include <gtest/gtest.h>

#include "toolbox/AlertSession.h"

namespace {

// The default button is fixed at item 1, so each alert below differs just in its buttons and in
// whether it names a cancel item; 0 names none.
AlertModel Alert(std::vector<AlertButton> buttons, DialogItemIndex cancel) {
  AlertModel model;
  model.buttons = std::move(buttons);
  model.defaultItem = 1;
  model.cancelItem = cancel;
  return model;
}

const AlertModel kOneButton = Alert({{"OK", 1}}, 0);
// The old-system warning: two buttons, none named the cancel button, one in
// the cancel button's place.
const AlertModel kTwoNoCancel = Alert({{"OK", 1}, {"Cancel", 2}}, 0);
// Two buttons, neither in the cancel button's place.
const AlertModel kTwoWithoutCancel = Alert({{"OK", 1}, {"Don't Save", 3}}, 0);
const AlertModel kTwoWithCancel = Alert({{"OK", 1}, {"Cancel", 2}}, 2);
const AlertModel kThree = Alert({{"Save", 1}, {"Cancel", 2}, {"Don't Save", 3}}, 2);

// One alert and the keys pressed on it in turn, with the item number that should have been
// answered by the end.
struct Case {
  const char* name;
  const AlertModel* model;
  std::vector<const char*> keys;
  DialogItemIndex answer;  // 0: the alert is still up
  bool closes;             // whether the close box would do anything
};

class AlertKeys : public ::testing::TestWithParam<Case> {};

TEST_P(AlertKeys, Answer) {
  const Case& test = GetParam();
  AlertSession session(*test.model);
  // The focus is an index into the buttons, while the default and the answer are item numbers, so
  // the two are compared through the button's item.
  EXPECT_EQ(session.Model().buttons[session.Focus()].item, test.model->defaultItem);
  for (const char* name : test.keys) {
    KeyPress key;
    ASSERT_TRUE(ParseKeyName(name, &key)) << name;
    // What Key returns is not checked, since some cases press keys that are meant to do nothing.
    session.Key(key);
  }
  EXPECT_EQ(session.Answer(), test.answer);
  EXPECT_EQ(session.CanClose(), test.closes);
}

// Two cases tell positions from item numbers: in kTwoWithoutCancel one Tab moves from index 0 to
// 1, and Return answers 3, that button's item. BackTab in kThree wraps from index 0 to 2, also
// item 3. The last column depends on the buttons alone, so it stays true in cases already
// answered.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertKeys,
    ::testing::Values(
        Case{"OneButtonReturn", &kOneButton, {"Return"}, 1, true},
        Case{"OneButtonEscape", &kOneButton, {"Escape"}, 1, true},
        Case{"OneButtonSpace", &kOneButton, {"Space"}, 1, true},
        Case{"OneButtonTabStaysOnIt", &kOneButton, {"Tab", "Return"}, 1, true},
        Case{"TwoButtonsReturnIsTheDefault", &kTwoNoCancel, {"Return"}, 1, true},
        Case{"TwoButtonsEscapeIsTheOneInCancelsPlace", &kTwoNoCancel, {"Escape"}, 2, true},
        Case{"TwoButtonsEscapeWithoutCancelDoesNothing", &kTwoWithoutCancel, {"Escape"}, 0, false},
        Case{"TwoButtonsTabThenReturn", &kTwoWithoutCancel, {"Escape", "Tab", "Return"}, 3, false},
        Case{"TwoButtonsArrows", &kTwoNoCancel, {"Right", "Left", "Down", "Space"}, 2, true},
        Case{"TwoButtonsEscapeIsCancel", &kTwoWithCancel, {"Escape"}, 2, true},
        Case{"ThreeButtonsBackTabWraps", &kThree, {"BackTab", "Return"}, 3, true},
        Case{"ThreeButtonsEscape", &kThree, {"Tab", "Tab", "Escape"}, 2, true},
        Case{"OtherKeysDoNothing", &kThree, {"a", "Ctrl+q", "F10", "Home"}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlertSession, ButtonsAndTheCloseBox) {
  AlertSession clicked(kThree);
  // kThree has no item 4: the press is refused and leaves the alert up, so the next press can
  // still answer it.
  EXPECT_FALSE(clicked.Press(4));
  EXPECT_TRUE(clicked.Press(3));
  EXPECT_EQ(clicked.Answer(), 3);
  // Once answered, nothing changes it.
  EXPECT_FALSE(clicked.Press(1));
  EXPECT_FALSE(clicked.Close());
  EXPECT_EQ(clicked.Answer(), 3);

  // With a single button the close box answers with that button, though the model names no cancel
  // item. With OK and Don't Save it has nothing to stand for, so the alert stays up.
  AlertSession closed(kOneButton);
  EXPECT_TRUE(closed.Close());
  EXPECT_EQ(closed.Answer(), 1);
  AlertSession stays(kTwoWithoutCancel);
  EXPECT_FALSE(stays.Close());
  EXPECT_FALSE(stays.Done());
}

}  // namespace
