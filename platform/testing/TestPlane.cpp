// The test plane: the scripted user in process, faults and counters for tests.
#include "testing/TestPlane.h"

#include <algorithm>

#include "CFRuntime.h"
#include "Counters.h"
#include "Faults.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/headless/LiveSummary.h"
#include "toolbox/MenuModel.h"
#include "toolbox/WindowModel.h"

namespace testplane {

namespace {
// Lets a test drive the toolbox through a headless backend and then look at the outcome.
// StartHeadless installs a backend whose callbacks write into these two variables, and the
// transcript and error queries read them back. The live counts come from the shared counters
// instead, so they don't depend on a script having been started.
std::vector<std::string> gLines;
std::string gError;
}  // namespace

void StartHeadless(const std::string& script) {
  gLines.clear();
  gError.clear();
  std::vector<ScriptStep> steps;
  std::string why;
  // A script that does not parse leaves the current backend in place; the reason shows up only in
  // ScriptError.
  if (!ParseScript(script, &steps, &why)) {
    gError = why;
    return;
  }
  SetCurrentBackend(new HeadlessBackend(
      std::move(steps), [](const std::string& line) { gLines.push_back(line); },
      [](const std::string& message) { gError = message; }));
}

const std::vector<std::string>& TranscriptLines() {
  return gLines;
}

std::string TranscriptText() {
  std::string text;
  for (const std::string& line : gLines) text += line + "\n";
  return text;
}

bool HasLine(const std::string& line) {
  return std::find(gLines.begin(), gLines.end(), line) != gLines.end();
}

std::string ScriptError() {
  return gError;
}

void InjectFault(const std::string& name, OSStatus status, int count, int skip) {
  FaultInject(name, status, count, skip);
}

long LiveCFObjects(const char* typeName) {
  return host::LiveObjectCount(typeName);
}
long EventRetains() {
  return CounterGet("event retains");
}
long NibReferences() {
  return CounterGet("nib references");
}
long InstalledHandlers() {
  return CounterGet("handlers");
}
long LiveWindows() {
  return CounterGet("windows");
}
long LiveDialogs() {
  return CounterGet("dialogs");
}
long Count(const char* counterName) {
  return CounterGet(counterName);
}

// The leading :: reaches the global function; without it this one would call itself forever.
std::string LiveSummary() {
  return ::LiveSummary();
}

// The loop ends only because DisposeWindow takes the window out of WindowList. The transcript is
// emptied last, so lines written during the teardown are dropped too.
void Reset() {
  while (!WindowList().empty()) DisposeWindow(WindowList().front());
  MenuBar().clear();
  FaultClearAll();
  FaultSetListener(nullptr);
  SetCurrentBackend(nullptr);
  gLines.clear();
  gError.clear();
}

}  // namespace testplane
