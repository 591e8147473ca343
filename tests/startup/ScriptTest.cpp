// The headless script is read line by line and word by word as a stream
// would read it: a line of blanks of any kind is refused as a step, not
// followed past its end.
#include <gtest/gtest.h>

#include "testing/TestPlane.h"

namespace {

TEST(Script, LinesOfOtherBlanksAreNoSteps) {
  struct Case {
    const char* script;
    bool readable;
  } const cases[] = {
      {"\f#+\n", false},  // a form feed before a comment: a line that holds no word
      {"\v\n", false},
      {" \t\r\n# a comment\n\ncommand 'quit'\n", true},
      {"fail GetEventParameter -43 2 1\ncommand 'quit'", true},
      {"fail GetEventParameter -43 2 1 9\n", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    testplane::StartHeadless(test.script);
    EXPECT_EQ(testplane::ScriptError().empty(), test.readable) << testplane::ScriptError();
    testplane::Reset();
  }
}

}  // namespace
