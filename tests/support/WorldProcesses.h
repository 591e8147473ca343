// The processes of the test's private world, as its own /proc lists them:
// what the test started, and what those started, detached or not.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace support {

// Whether a process of this world has one of `words` as a whole word of its
// command line: the program it runs, or the script its interpreter runs.
bool AnyRuns(const std::vector<std::string>& words);

// Waits until no process of this world has any of `words`, so that what a
// program started detached has ended too; false when one still runs after
// `patience`.
bool WaitUntilNoneRuns(const std::vector<std::string>& words,
                       std::chrono::milliseconds patience = std::chrono::seconds(20));

}  // namespace support
