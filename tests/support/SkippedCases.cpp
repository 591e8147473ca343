// Naming the cases a test left out, and the exit status that tells ctest a
// test ran nothing.
#include "support/SkippedCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace support {

namespace {

// A static local is built on first use, so SkipCase and the listener share one list whatever the
// order of static initialization.
std::vector<std::string>& Skipped() {
  static std::vector<std::string> skipped;
  return skipped;
}

class SkipReport : public ::testing::EmptyTestEventListener {
 public:
  // A skip in the global set-up runs no test: each is named with why.
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& unit) override {
    const ::testing::TestResult& setUp = unit.ad_hoc_test_result();
    if (!setUp.Skipped()) return;
    // When the set-up recorded several skips, the last one's message is the reason printed.
    std::string why;
    for (int i = 0; i < setUp.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = setUp.GetTestPartResult(i);
      if (part.skipped()) why = part.message();
    }
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
      const ::testing::TestSuite* suite = unit.GetTestSuite(i);
      for (int j = 0; j < suite->total_test_count(); ++j) {
        const ::testing::TestInfo* test = suite->GetTestInfo(j);
        // Tests the filter left out would not have run anyway, so they are not named.
        if (test->should_run())
          std::printf("[  SKIPPED ] %s.%s: %s\n", suite->name(), test->name(), why.c_str());
      }
    }
    std::fflush(stdout);
  }
  // OnTestEnd only reads the list; without this, one test's cases would be named again under the
  // next.
  void OnTestStart(const ::testing::TestInfo&) override { Skipped().clear(); }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (Skipped().empty()) return;
    std::printf("[ SKIPPED CASES ] %s.%s ran without:\n", test.test_suite_name(), test.name());
    for (const std::string& each : Skipped()) std::printf("    %s\n", each.c_str());
    std::fflush(stdout);
  }
};

}  // namespace

void SkipCase(const std::string& what, const std::string& why) {
  Skipped().push_back(what + ": " + why);
}

// googletest takes ownership of an appended listener and deletes it, hence the bare new.
void ReportSkippedCases() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReport);
}

int ExitStatus(int result) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (result != 0) return 1;
  // Tests kept from starting by a skipped set-up hold no skip of their own, so the set-up is asked
  // first. Otherwise, one skipped and none passed is a skip; one skipped and one passed gives 0.
  bool ranNothing = unit.ad_hoc_test_result().Skipped() ||
                    (unit.skipped_test_count() > 0 && unit.successful_test_count() == 0);
  return ranNothing ? UPDATE_TEST_SKIP_STATUS : 0;
}

}  // namespace support
