// Texts broken into the terminal's lines: at blanks, a long path between its
// names, anything else where the line is full, wide characters counted twice.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "backends/terminal/TextColumns.h"

namespace {

struct WrapCase {
  const char* name;
  std::wstring text;
  int width;
  std::vector<std::wstring> lines;
};

TEST(TextColumns, WrapsAtBlanksAndLongPathsBetweenTheirNames) {
  // Character widths come from the locale, as the terminal front end takes it.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const WrapCase cases[] = {
      {"words at blanks",
       L"The game is at version 1.0.5",
       12,
       {L"The game is", L"at version", L"1.0.5"}},
      {"a newline breaks", L"one\ntwo", 20, {L"one", L"two"}},
      {"a path after its last slash that fits",
       L"/work/main/build/demo/Velmara.app",
       20,
       {L"/work/main/build/", L"demo/Velmara.app"}},
      {"a path after words",
       L"Applied to: /opt/Games/Velmara/Velmara.app",
       24,
       {L"Applied to:", L"/opt/Games/Velmara/", L"Velmara.app"}},
      {"a name longer than the line, no slash", L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
      {"a leading slash is no place to break", L"/abcdefgh", 4, {L"/abc", L"defg", L"h"}},
      {"wide characters take two columns",
       L"\u4e16\u754c\u4f60\u597d",
       5,
       {L"\u4e16\u754c", L"\u4f60\u597d"}},
      {"a wide character after the moved names", L"ab/c\u4e16", 4, {L"ab/", L"c\u4e16"}},
  };
  for (const WrapCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::wstring> lines = WrapText(test.text, test.width);
    EXPECT_EQ(lines, test.lines);
    for (const std::wstring& line : lines) EXPECT_LE(TextWidth(line), test.width);
  }
}

}  // namespace
