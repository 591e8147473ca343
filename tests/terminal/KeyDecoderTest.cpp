// What the terminal sends, decoded into the toolbox's keys.
#include <gtest/gtest.h>

#include "backends/terminal/Keys.h"

namespace {

// Each row of the table holds a sequence of curses reads, built by the two helpers here, and the
// outcome expected of it. The parameterised test passes the reads to DecodeKey and checks how many
// it used and, if any, the name of the key.
CursesRead Char(wint_t code) {
  return CursesRead{false, code, ""};
}

// The name matters for codes above KEY_MAX, which have no constant of their own: the rows tell
// those apart by names such as "kUP3".
CursesRead Function(wint_t code, const char* name = "") {
  return CursesRead{true, code, name};
}

// `used` may be less than the number of reads: Escape then Tab gives 1 of 2, so the Tab is left
// for the next decoding. 0 means that no key came out.
struct Case {
  const char* name;
  std::vector<CursesRead> reads;
  bool controlHIsBackspace;
  size_t used;
  const char* key;  // as the toolbox names it; "" for none
};

class KeyDecoder : public ::testing::TestWithParam<Case> {};

// With 0 used the key is not compared, so `key` in such a row has no effect.
TEST_P(KeyDecoder, Decodes) {
  const Case& test = GetParam();
  KeyPress key;
  size_t used = DecodeKey(test.reads.data(), test.reads.size(), test.controlHIsBackspace, &key);
  EXPECT_EQ(used, test.used);
  if (used > 0) {
    EXPECT_EQ(KeyName(key), test.key);
  }
}

// Escape joins a following letter or arrow as Alt and uses both reads, but stands alone before
// Tab, Escape, 23 or 127. Code 8 depends on the flag: Ctrl+h without it, Backspace with it. Row
// names become test names, so they must be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Reads, KeyDecoder,
    ::testing::Values(
        Case{"Return", {Char('\r')}, false, 1, "Return"},
        Case{"LineFeed", {Char('\n')}, false, 1, "Return"},
        Case{"Tab", {Char('\t')}, false, 1, "Tab"}, Case{"Letter", {Char('A')}, false, 1, "A"},
        Case{"Wide", {Char(0x30B2)}, false, 1, "\u30b2"},
        Case{"ControlLetter", {Char(12)}, false, 1, "Ctrl+l"},
        Case{"ControlH", {Char(8)}, false, 1, "Ctrl+h"},
        Case{"ControlHIsBackspaceHere", {Char(8)}, true, 1, "Backspace"},
        Case{"Delete", {Char(127)}, false, 1, "Backspace"},
        Case{"EscapeAlone", {Char(27)}, false, 1, "Escape"},
        Case{"AltLetter", {Char(27), Char('F')}, false, 2, "Alt+f"},
        Case{"AltArrow", {Char(27), Function(KEY_UP)}, false, 2, "Alt+Up"},
        Case{"EscapeThenTab", {Char(27), Char('\t')}, false, 1, "Escape"},
        Case{"EscapeThenEscape", {Char(27), Char(27)}, false, 1, "Escape"},
        Case{"EscapeThenControl", {Char(27), Char(23)}, false, 1, "Escape"},
        Case{"EscapeThenBackspace", {Char(27), Char(127)}, false, 1, "Escape"},
        Case{"Arrow", {Function(KEY_DOWN)}, false, 1, "Down"},
        Case{"BackTab", {Function(KEY_BTAB)}, false, 1, "BackTab"},
        Case{"Keypad", {Function(KEY_ENTER)}, false, 1, "Return"},
        Case{"F10", {Function(KEY_F(10))}, false, 1, "F10"},
        Case{"ModifiedAlt", {Function(KEY_MAX + 5, "kUP3")}, false, 1, "Alt+Up"},
        Case{"ModifiedControl", {Function(KEY_MAX + 6, "kLFT5")}, false, 1, "Ctrl+Left"},
        Case{"ModifiedBoth", {Function(KEY_MAX + 7, "kNXT7")}, false, 1, "Ctrl+Alt+PageDown"},
        Case{"ModifiedUnknown", {Function(KEY_MAX + 8, "kUP9")}, false, 0, ""},
        Case{"NamedOther", {Function(KEY_MAX + 9, "kxIN")}, false, 0, ""},
        Case{"UnitSeparator", {Char(0x1F)}, false, 0, ""},
        Case{"Surrogate", {Char(0xD800)}, false, 0, ""}, Case{"Nothing", {}, false, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
