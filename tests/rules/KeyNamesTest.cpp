// Keys by name, as scripts and tests write them.
#include <gtest/gtest.h>

#include "toolbox/KeyPress.h"

namespace {

TEST(KeyNames, ReadBackAsWritten) {
  // Only names in the form KeyName writes belong here. "Ctrl+L" is read as Ctrl with a small 'l',
  // so it would not come back the same and is tried below.
  for (const char* name :
       {"Return", "Escape", "Tab", "BackTab", "Up", "PageDown", "Backspace", "Delete", "Space",
        "F1", "F10", "F12", "a", "/", "~", "\u00e9", "Ctrl+l", "Alt+Up", "Ctrl+Alt+x"}) {
    KeyPress key;
    ASSERT_TRUE(ParseKeyName(name, &key)) << name;
    EXPECT_EQ(KeyName(key), name);
  }
}

TEST(KeyNames, ChordsAndShift) {
  KeyPress key;
  ASSERT_TRUE(ParseKeyName("Ctrl+L", &key));
  EXPECT_TRUE(key.IsControl('l'));
  EXPECT_FALSE(key.IsText());
  ASSERT_TRUE(ParseKeyName("Shift+Tab", &key));
  EXPECT_TRUE(key.Is(KeyCode::kBackTab));
  ASSERT_TRUE(ParseKeyName("Alt+Up", &key));
  EXPECT_TRUE(key.IsAlt(KeyCode::kUp));
  EXPECT_FALSE(key.Is(KeyCode::kUp));
  // Space is written by name but is an ordinary character, so it counts as text.
  ASSERT_TRUE(ParseKeyName("Space", &key));
  EXPECT_TRUE(key.IsCharacter(U' '));
  EXPECT_TRUE(key.IsText());
}

TEST(KeyNames, RefuseWhatIsNoKey) {
  // F keys run from F1 to F12 without leading zeros, and a lone character must be printable and
  // valid UTF-8, which "\xff" is not.
  for (const char* name :
       {"", "Ctrl+", "F0", "F13", "F01", "Shift+a", "Enter2", "ab", "\x01", "\x7f", "\xff"}) {
    KeyPress key;
    EXPECT_FALSE(ParseKeyName(name, &key)) << name;
  }
}

}  // namespace
