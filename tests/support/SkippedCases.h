// What a test did not run. A test is reported skipped only when it ran
// nothing: its program then ends with a status of its own, which ctest takes
// for a skip (whatever the test printed). A test that ran some of its cases
// and not others passes or fails on what it ran, and names what it left out.
#pragma once

#include <string>

namespace support {

// Records that a case of the running test's table was not run here, and
// why; the test goes on with its other cases, and its end names this one.
void SkipCase(const std::string& what, const std::string& why);

// Called once by main, before the tests run.
void ReportSkippedCases();
// The program's exit status after RUN_ALL_TESTS answered `result`.
int ExitStatus(int result);

}  // namespace support
