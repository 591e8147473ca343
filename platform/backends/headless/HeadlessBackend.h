// The scripted user: takes its input from a script and writes down
// everything shown (backends/headless/Transcript.h).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/headless/Script.h"
#include "backends/headless/Transcript.h"
#include "nav/NavBrowser.h"
#include "toolbox/Backend.h"

class HeadlessBackend : public Backend {
 public:
  // A step that does not fit what is on screen ends the run: `onError` is told
  // why (the executable writes the line and exits with status 3).
  HeadlessBackend(std::vector<ScriptStep> steps, std::function<void(const std::string&)> sink,
                  std::function<void(const std::string&)> onError);

  const char* Name() const override { return "headless"; }
  void WindowShown(WindowRef window) override;
  void WindowChanged(WindowRef window) override;
  void WindowHidden(WindowRef window) override;
  void WindowRemoved(WindowRef window) override;
  void MenuBarChanged() override;
  void MenuItemChanged(MenuRef menu, MenuItemIndex item) override;
  void OpenMenu(size_t index) override;
  void Beep() override;
  bool WaitForInput() override;
  void PollInput() override;
  void LoopQuit() override;
  void RunAlert(AlertSession& session) override;
  OSStatus RunChooseSession(ChooseSession& session) override;
  bool OpenDocument(const std::string& path) override;
  void PrepareProgramStart(ProgramStart* start) override;

  Transcript& Record() { return mTranscript; }
  // Writes down what changed in the windows on screen since they were last
  // written down: "window … changed", then the line of each view that is
  // new on screen or shows something else. Changes are gathered until the
  // program next waits, polls or shows something of another kind, as a user
  // sees them.
  void FlushChanges();
  // Applies the fail steps that stand before the next action.
  void ApplyFaults();

 private:
  // The next action step, or null (after reporting) when there is none.
  const ScriptStep* NextAction(const char* waitingFor);
  // Writes a line, after the changes gathered before it.
  void Note(const std::string& line);
  // Writes a window's views down and keeps what they showed.
  void RecordShown(WindowRef window, const char* what);
  bool Fail(const std::string& why);
  bool Perform(const ScriptStep& step);
  void RecordMenus();
  // Hands a key step's key, or each character of a type step, to `take`.
  template <typename Take>
  static void Keys(const ScriptStep& step, Take take);
  bool PerformInAlert(const ScriptStep& step, AlertSession& session);
  bool PerformInChoose(const ScriptStep& step, ChooseSession& session);
  void Look();

  // What the scripted user looks at when it looks: the session up, if any.
  AlertSession* mAlert = nullptr;
  ChooseSession* mChoose = nullptr;

  std::vector<ScriptStep> mSteps;
  size_t mNext = 0;
  Transcript mTranscript;
  std::function<void(const std::string&)> mOnError;
  bool mFailed = false;
  bool mRealOpener = false;
  std::string mOpenedScript, mOpenedTranscript;
  // What each window's views showed when last written down, and the windows
  // changed since.
  std::map<WindowRef, std::map<ControlRef, std::string>> mShown;
  std::vector<WindowRef> mChanged;
};

// Describes the choose dialog as it opens or lists another folder: its
// folder, message, options and items.
void RecordBrowser(Transcript& transcript, const NavBrowser& browser);
// The transcript line of a view on screen, or empty for one that shows nothing.
std::string ViewLine(ControlRef view);
