// What the chosen copy's Info.plist says, however it is written: a copy at
// 1.0.6 or later gets the "VersMismatch" alert, an older one is handed off.
#include "LocateFixture.h"
#include "support/PropertyListForms.h"

namespace locate {
namespace {

const std::string kUpToDate =
    "alert note \"This copy of the game is already up to date.\" buttons \"OK\"=1 default 1 "
    "cancel 0";

// Chooses the copy and answers the alert, if any: whether it was told up to
// date, and whether the installer package was opened.
struct Outcome {
  bool upToDate;
  bool handedOff;
};

class ChosenCopyTest : public LocateTest {
 protected:
  Outcome ChooseCopy(const fs::path& game) {
    RemoveHandOff();
    auto run = Locate("press 'ok  '\nchoose " + Quote(game.string()) + "\nalert 1\n");
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    return {run.Has(kUpToDate), !run.Starting("open ").empty()};
  }
};

TEST_F(ChosenCopyTest, UpToDateHoweverItsInfoPlistIsWritten) {
  support::GameSpec current;
  current.version = "1.0.6";
  for (const auto& [form, info] : support::TextForms(support::InfoPlist(current), 300 << 10)) {
    SCOPED_TRACE(form);
    fs::path game = Game(form, current);
    support::WriteFile(game / "Contents/Info.plist", info);
    Outcome outcome = ChooseCopy(game);
    EXPECT_TRUE(outcome.upToDate);
    EXPECT_FALSE(outcome.handedOff);
    EXPECT_FALSE(fs::exists(kHandOff)) << "nothing is written";
  }
}

TEST_F(ChosenCopyTest, VersionsAgainstTheUpdate) {
  const std::pair<const char*, bool> versions[] = {
      {"1.0.5", false}, {"1.0.6", true},   {"1.0.6b2", false}, {"1.0.10", true},
      {"1.10", true},   {"10.4.11", true}, {"1.00.6", true},   {"01.0.5", false},
      {"1.0.15", true}, {"1.0.16", false},  // 16 does not fit: the version reads 0
  };
  for (const auto& [version, upToDate] : versions) {
    SCOPED_TRACE(version);
    support::GameSpec copy;
    copy.version = version;
    Outcome outcome = ChooseCopy(Game(std::string("v") + version, copy));
    EXPECT_EQ(outcome.upToDate, upToDate);
    EXPECT_EQ(outcome.handedOff, !upToDate);
  }
}

}  // namespace
}  // namespace locate
