// Payload names in any language, whatever the locale: a package whose
// payload holds "été.txt" (and a link to it) is made by MakePackage and
// installed by the command line and by the window, all in the C locale; a
// name that is not UTF-8 is refused as the package is made.
#include "InstallerFixture.h"

namespace installer {
namespace {

const std::string kName = "Contents/Resources/\xC3\xA9t\xC3\xA9.txt";  // été.txt

class NamesTest : public InstallerTest {
 protected:
  // The package made by the built tool from the plan, in the C locale.
  Result MakeWithTool(const PackagePlan& plan) {
    fs::path root = mScratch / "payload";
    fs::remove_all(root);
    WriteTree(root, plan.files, GameInfoPlist(plan.version, plan.creator));
    support::WriteFile(mPackage / "Contents/Info.plist", PackageInfo(plan));
    return RunProgram({kMakePackage, "--sign", kPublisherKey, root.string(), mPackage.string()},
                      Environment({{"LC_ALL", "C"}}), mScratch.Path());
  }
};

TEST_F(NamesTest, ANameInAnyLanguageIsMadeAndInstalledByEveryForm) {
  PackagePlan plan;
  plan.files[kName] = "l'\xC3\xA9t\xC3\xA9\n";
  plan.files["Contents/Resources/Summer"] = "-> \xC3\xA9t\xC3\xA9.txt";
  Result made = MakeWithTool(plan);
  ASSERT_EQ(made.exitStatus, 0) << made.Text();
  EXPECT_NE(support::ReadFile(mPackage / "Contents/Archive.bom")
                .find(" Contents/Resources/%C3%A9t%C3%A9.txt\n"),
            std::string::npos);

  struct Form {
    const char* name;
    std::function<int(NamesTest&)> install;
  } forms[] = {
      {"command line",
       [](NamesTest& test) {
         return test.Install({{"LC_ALL", "C"}}).exitStatus;
       }},
      {"window",
       [](NamesTest& test) {
         return test
             .InstallInWindow("press 'cont'\npress 'inst'\npress 'done'\n", {{"LC_ALL", "C"}})
             .exitStatus;
       }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    fs::remove_all(Game());
    MakeGame();
    WriteHandOff(Game());
    Tree after = Updated(Snapshot(Game()), plan);
    EXPECT_EQ(form.install(*this), 0);
    EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
    EXPECT_EQ(support::ReadFile(Game() / "Contents/Resources/Summer"), "l'\xC3\xA9t\xC3\xA9\n");
  }
}

TEST_F(NamesTest, ANameThatIsNotUtf8IsRefusedAsThePackageIsMade) {
  PackagePlan plan;
  plan.files["Contents/Resources/\xE9t\xE9.txt"] = "Latin-1\n";
  Result made = MakeWithTool(plan);
  EXPECT_EQ(made.exitStatus, 1) << made.Text();
  EXPECT_NE(made.err.find("Can't translate pathname"), std::string::npos) << made.err;
  EXPECT_FALSE(fs::exists(mPackage / "Contents/Archive.pax.gz"));
}

}  // namespace
}  // namespace installer
