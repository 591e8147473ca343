// The suite's own machinery, end to end: ctest runs the cases of Cases.cpp,
// registered as every test program is and started through the launcher,
// and what it reports for each is checked. A test is skipped only when it
// ran nothing; one that ran some cases passes or fails on them and names
// those it left out. Where the private world cannot be made, the tests skip
// saying why, or fail saying why when the world is required. Nothing a test
// starts writes into the home of whoever runs the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <pugixml.hpp>
#include <string>

#include "support/Updater.h"

namespace {

// What ctest's JUnit report says of a test: "run" (passed), "fail" or
// "notrun" (skipped), and a part of what the test printed.
struct Verdict {
  std::string status;
  std::string says;
};
using Verdicts = std::map<std::string, Verdict>;

const std::string kSkippedCase =
    "[ SKIPPED CASES ] Machinery.SkipsACaseAndPassesTheOthers ran without:\n"
    "    the case that cannot run here: what it needs is missing\n";

const Verdicts kInTheWorld = {
    {"Machinery.Passes", {"run", "[       OK ] Machinery.Passes"}},
    {"Machinery.StartsAProgramThatWritesIntoItsHome",
     {"run", "[       OK ] Machinery.StartsAProgramThatWritesIntoItsHome"}},
    {"Machinery.SkipsACaseAndPassesTheOthers", {"run", kSkippedCase}},
    {"Machinery.SkipsACaseAndFailsAnother", {"fail", "the case that failed"}},
    {"Machinery.SkipsEverything", {"notrun", "nothing of it can run here"}},
    {"Machinery.FailsAfterPrintingWhatASkipPrints", {"fail", "the case that failed"}},
};

// Every test with that status and that part of its output.
Verdicts Every(const std::string& status, const std::string& says) {
  Verdicts every;
  for (const auto& [name, verdict] : kInTheWorld) every[name] = {status, says};
  return every;
}

// The home and XDG folders of whoever runs the suite.
const char* const kHomeSettings[] = {"HOME",           "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME", "XDG_DATA_HOME",   "XDG_STATE_HOME"};

struct Report {
  int status = -1;
  std::map<std::string, std::pair<std::string, std::string>> tests;  // status, output
};

// Runs ctest over the cases in a folder of its own, with a PATH on which
// `unshare` fails first when asked, the setting that requires the world,
// and an empty folder of `user` as each of the user's home folders.
Report RunCases(const support::ScratchDir& scratch, const support::ScratchDir& user,
                bool unshareFails, bool worldRequired) {
  fs::path tests = scratch / "tests", bin = scratch / "bin", report = scratch / "report.xml";
  fs::remove_all(tests);
  support::WriteFile(tests / "CTestTestfile.cmake",
                     std::string("include([==[") + MACHINERY_CASES_INCLUDE + "]==])\n");
  support::WriteFile(bin / "unshare",
                     "#!/bin/sh\necho 'unshare: no namespaces here' >&2\nexit 1\n");
  chmod((bin / "unshare").c_str(), 0755);

  support::Command command;
  command.program = CTEST_PROGRAM;
  command.arguments = {"--test-dir", tests.string(), "--output-junit", report.string()};
  command.output = scratch / "ctest.out";
  command.errors = scratch / "ctest.err";
  command.environment.erase("UPDATE_TEST_WORLD");
  command.environment.erase("UPDATE_TESTS_REQUIRE_PRIVATE_WORLD");
  if (worldRequired) command.environment["UPDATE_TESTS_REQUIRE_PRIVATE_WORLD"] = "1";
  for (const char* setting : kHomeSettings) {
    fs::path folder = user / setting;
    fs::create_directories(folder);
    command.environment[setting] = folder.string();
  }
  if (unshareFails) command.environment["PATH"] = bin.string() + ":" + command.environment["PATH"];
  Report run;
  run.status = support::RunToEnd(command);
  pugi::xml_document document;
  document.load_file(report.c_str());
  for (pugi::xml_node test : document.child("testsuite").children("testcase"))
    run.tests[test.attribute("name").value()] = {test.attribute("status").value(),
                                                 test.child_value("system-out")};
  return run;
}

TEST(Machinery, CtestReportsWhatTheTestsDid) {
  struct Case {
    const char* what;
    bool unshareFails;
    bool worldRequired;
    Verdicts verdicts;
  } cases[] = {
      {"in the private world", false, false, kInTheWorld},
      {"in the private world, which is required", false, true, kInTheWorld},
      {"without a private world", true, false, Every("notrun", "no private world: unshare ")},
      {"without a private world, which is required", true, true,
       Every("fail",
             "no private world, which UPDATE_TESTS_REQUIRE_PRIVATE_WORLD=1 requires: unshare")},
  };
  // The user's folders are outside this world's /tmp, which the worlds of
  // the cases do not see.
  support::ScratchDir scratch, user(UPDATE_BUILD_DIR);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Report run = RunCases(scratch, user, test.unshareFails, test.worldRequired);
    bool anyFailed = false;
    for (const auto& [name, verdict] : test.verdicts) {
      SCOPED_TRACE(name);
      anyFailed = anyFailed || verdict.status == "fail";
      auto found = run.tests.find(name);
      ASSERT_NE(found, run.tests.end())
          << support::ReadFile(scratch / "ctest.out") << support::ReadFile(scratch / "ctest.err");
      auto& [status, output] = found->second;
      EXPECT_EQ(status, verdict.status) << output;
      EXPECT_NE(output.find(verdict.says), std::string::npos) << output;
      if (test.unshareFails) {
        EXPECT_NE(output.find("no namespaces here"), std::string::npos) << output;
      }
    }
    EXPECT_EQ(run.status != 0, anyFailed) << support::ReadFile(scratch / "ctest.out");
    for (const char* setting : kHomeSettings)
      EXPECT_TRUE(fs::is_empty(user / setting)) << setting << " was written into";
  }
}

}  // namespace
