// The test plane: what a headless script can do, from inside a test, plus
// the counters that prove that what was made was released.
#pragma once

#include <MacTypes.h>

#include <string>
#include <vector>

namespace testplane {

// Starts a headless backend on the script text; the transcript is kept in
// memory. A step that does not fit is recorded (ScriptError) instead of
// ending the process.
void StartHeadless(const std::string& script);
// Everything the backend wrote down since StartHeadless.
const std::vector<std::string>& TranscriptLines();
std::string TranscriptText();
bool HasLine(const std::string& line);
// Why the script could not go on, or empty.
std::string ScriptError();

// Faults by the platform call's name: the next `count` calls (all when
// negative) after `skip` calls answer `status`.
void InjectFault(const std::string& name, OSStatus status, int count = -1, int skip = 0);

// Counters of what is made and not yet released.
long LiveCFObjects(const char* typeName = nullptr);
long EventRetains();
long NibReferences();
long InstalledHandlers();
long LiveWindows();
long LiveDialogs();
long Count(const char* counterName);

// One line listing everything still alive, for failure messages.
std::string LiveSummary();

// Disposes every window, clears the menu bar, the faults and the backend.
void Reset();

}  // namespace testplane
