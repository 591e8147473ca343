// The whole import chain run over a file in a child process of its own, so
// that the peak memory it reports is the import's alone; and the fixture of
// the tests that import.
#pragma once

#include <Carbon/ImageCompression.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "Counters.h"
#include "Hardening.h"
#include "support/ImageFiles.h"

// Every import of a test closed its importer and disposed its data reference.
class ImportHardeningTest : public HardeningTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(CounterGet("handles"), 0);
    EXPECT_EQ(CounterGet("components"), 0);
    HardeningTest::TearDown();
  }
};

struct IsolatedImport {
  bool finished = false;  // false when the child crashed or reported nothing
  OSStatus status = noErr;
  size_t width = 0;
  size_t height = 0;
  long grownKilobytes = 0;  // peak resident memory the import added
};

inline IsolatedImport ImportInChild(const std::string& path) {
  IsolatedImport result;
  int ends[2];
  if (pipe(ends) != 0) return result;
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    long before = usage.ru_maxrss;
    images::ImportResult imported = images::ImportFile(path);
    getrusage(RUSAGE_SELF, &usage);
    IsolatedImport report;
    report.finished = true;
    report.status = imported.status;
    if (imported.image != nullptr) {
      report.width = CGImageGetWidth(imported.image);
      report.height = CGImageGetHeight(imported.image);
      CGImageRelease(imported.image);
    }
    report.grownKilobytes = usage.ru_maxrss - before;
    bool sent = write(ends[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(sent ? 0 : 1);
  }
  close(ends[1]);
  if (child > 0) {
    IsolatedImport report;
    if (read(ends[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report))
      result = report;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.finished = false;
  }
  close(ends[0]);
  return result;
}
