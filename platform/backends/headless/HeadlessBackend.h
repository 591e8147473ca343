// The scripted user: takes its input from a script and writes down
// everything shown (backends/headless/Transcript.h).
#pragma once

#include <functional>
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
  void WindowHidden(WindowRef window) override;
  void WindowRemoved(WindowRef window) override;
  void MenuBarChanged() override;
  void MenuItemChanged(MenuRef menu, MenuItemIndex item) override;
  void OpenMenu(size_t index) override;
  void Beep() override;
  bool WaitForInput() override;
  void LoopQuit() override;
  void RunAlert(AlertSession& session) override;
  OSStatus RunChooseSession(ChooseSession& session) override;
  bool OpenDocument(const std::string& path) override;

  Transcript& Record() { return mTranscript; }
  // Applies the fail steps that stand before the next action.
  void ApplyFaults();

 private:
  // The next action step, or null (after reporting) when there is none.
  const ScriptStep* NextAction(const char* waitingFor);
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
};

// Describes the choose dialog as it opens or lists another folder: its
// folder, message, options and items.
void RecordBrowser(Transcript& transcript, const NavBrowser& browser);
// Describes one window and its views as transcript lines.
void RecordWindow(Transcript& transcript, WindowRef window, const char* what);
