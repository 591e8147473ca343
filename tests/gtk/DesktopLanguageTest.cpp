// GTK's own texts take the language the toolbox chose for the program's: the
// desktop front end names it to GTK's message catalogs (LANGUAGE) as it
// starts, and the programs the updater opens inherit it, as this opener,
// which writes it down, shows.
#include <gtest/gtest.h>

#include "gtk/DesktopRun.h"
#include "support/GameBundle.h"

namespace gtk_test {
namespace {

using DesktopLanguage = DesktopTest;

TEST_F(DesktopLanguage, GtkIsToldTheLanguageOfTheProgramsTexts) {
  support::MakeGame(mScratch / "Applications");
  WriteFile(mScratch / "opener",
            "#!/bin/sh\nprintf '%s' \"$LANGUAGE\" > '" + (mScratch / "opened").string() + "'\n");
  struct Case {
    std::map<std::string, std::string> settings;
    std::string locate, language;
  } cases[] = {
      // No German here: GTK, which has it, is told French as well.
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:fr"}}, "Localiser Velmara", "fr"},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", "fr"}}, "Locate Velmara", "en"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.language);
    fs::remove(mScratch / "opened");
    DesktopResult run = Run("click " + test.locate + "\nactivate-row Velmara.app\n", test.settings);
    ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_EQ(ReadFile(mScratch / "opened"), test.language);
  }
}

}  // namespace
}  // namespace gtk_test
