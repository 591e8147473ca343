#include "backends/headless/HeadlessBackend.h"

#include "Faults.h"
#include "nav/NavBrowser.h"
#include "toolbox/AlertModel.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"
#include "toolbox/WindowModel.h"

HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> steps,
                                 std::function<void(const std::string&)> sink,
                                 std::function<void(const std::string&)> onError)
    : mSteps(std::move(steps)), mTranscript(std::move(sink)), mOnError(std::move(onError)) {
  FaultSetListener([this](const char* name, OSStatus status) {
    mTranscript.Line("fault " + std::string(name) + " " + std::to_string(status));
  });
  ApplyFaults();
}

static std::string Title(WindowRef window) {
  return Quoted(window->title);
}

void RecordWindow(Transcript& transcript, WindowRef window, const char* what) {
  transcript.Line("window " + Title(window) + " " + what);
  std::vector<OpaqueControlRef*> views;
  CollectViews(window->root.get(), views);
  for (OpaqueControlRef* view : views) {
    std::string id = FourCharText(view->id.signature);
    switch (view->kind) {
      case ViewKind::kImageView:
        if (view->image == nullptr) {
          transcript.Line("  image " + id + " none");
        } else {
          transcript.Line("  image " + id + " " + std::to_string(CGImageGetWidth(view->image)) +
                          "x" + std::to_string(CGImageGetHeight(view->image)) + " scale-to-fit " +
                          (view->scaleToFit ? "yes" : "no"));
        }
        break;
      case ViewKind::kStaticText:
        transcript.Line("  text " + id + " " + Quoted(view->text));
        break;
      case ViewKind::kPushButton:
        transcript.Line("  button " + id + " " + Quoted(view->text) +
                        (view->isDefault ? " default" : "") + (view->isCancel ? " cancel" : ""));
        break;
      default:
        break;
    }
  }
}

void HeadlessBackend::WindowShown(WindowRef window) {
  RecordWindow(mTranscript, window, "shown");
}

void HeadlessBackend::WindowHidden(WindowRef window) {
  mTranscript.Line("window " + Title(window) + " hidden");
}

void HeadlessBackend::WindowRemoved(WindowRef window) {
  mTranscript.Line("window " + Title(window) + " disposed");
}

void HeadlessBackend::MenuBarChanged() {
  std::string line = "menubar";
  for (auto& menu : MenuBar()) line += " " + Quoted(menu->title);
  mTranscript.Line(line);
}

void HeadlessBackend::MenuItemChanged(MenuRef menu, MenuItemIndex item) {
  mTranscript.Line("menu " + std::to_string(menu->id) + " item " + std::to_string(item) + " " +
                   Quoted(menu->items[item - 1].text));
}

void HeadlessBackend::RecordMenus() {
  InputUpdateMenuBarStatus();
  for (auto& menu : MenuBar()) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItem& item = menu->items[i];
      if (item.separator) continue;
      mTranscript.Line("menu " + std::to_string(menu->id) + " item " + std::to_string(i + 1) + " " +
                       Quoted(item.text) + (item.command ? " " + FourCharText(item.command) : "") +
                       (item.enabled ? " enabled" : " disabled"));
    }
  }
}

void HeadlessBackend::ApplyFaults() {
  while (mNext < mSteps.size() && mSteps[mNext].kind == ScriptStep::kFail) {
    const ScriptStep& step = mSteps[mNext++];
    FaultInject(step.argument, static_cast<OSStatus>(step.number), static_cast<int>(step.count),
                static_cast<int>(step.skip));
  }
  while (mNext < mSteps.size() && mSteps[mNext].kind == ScriptStep::kOpenerReal) {
    mRealOpener = true;
    ++mNext;
    ApplyFaults();
  }
}

bool HeadlessBackend::Fail(const std::string& why) {
  mFailed = true;
  mTranscript.Line("error: " + why);
  mOnError(why);
  return false;
}

const ScriptStep* HeadlessBackend::NextAction(const char* waitingFor) {
  if (mFailed) return nullptr;
  ApplyFaults();
  if (mNext >= mSteps.size()) {
    Fail(std::string("the script ran out while the program waits for ") + waitingFor);
    return nullptr;
  }
  return &mSteps[mNext++];
}

static std::string Misfit(const ScriptStep& step, const std::string& what) {
  return "script line " + std::to_string(step.line) + ": \"" + step.text +
         "\" does not fit: " + what;
}

bool HeadlessBackend::Perform(const ScriptStep& step) {
  WindowRef front = ActiveNonFloatingWindow();
  switch (step.kind) {
    case ScriptStep::kPress: {
      if (front == nullptr) return Fail(Misfit(step, "no window is open"));
      ControlRef control = nullptr;
      ControlID id{step.code, 0};
      if (HIViewFindByID(front->root.get(), id, &control) != noErr || control == nullptr)
        return Fail(Misfit(step, "the front window has no such control"));
      if (InputPressControl(control) != noErr) return Fail(Misfit(step, "the control is disabled"));
      return true;
    }
    case ScriptStep::kCommand:
      if (InputMenuCommand(step.code) != noErr)
        return Fail(Misfit(step, "the command is disabled"));
      return true;
    case ScriptStep::kClose:
      if (front == nullptr) return Fail(Misfit(step, "no window is open"));
      if (InputCloseWindow(front) != noErr)
        return Fail(Misfit(step, "the window has no close box"));
      return true;
    case ScriptStep::kMenus:
      RecordMenus();
      return true;
    case ScriptStep::kAlert:
      return Fail(Misfit(step, "no alert is shown"));
    case ScriptStep::kChoose:
    case ScriptStep::kCancel:
      return Fail(Misfit(step, "no choose dialog is shown"));
    case ScriptStep::kFail:
    case ScriptStep::kOpenerReal:
      return true;
  }
  return true;
}

bool HeadlessBackend::WaitForInput() {
  const ScriptStep* step = NextAction("input");
  return step != nullptr && Perform(*step);
}

void HeadlessBackend::LoopQuit() {
  mTranscript.Line("quit");
}

DialogItemIndex HeadlessBackend::RunAlert(const AlertModel& alert) {
  std::string line =
      "alert " + std::string(AlertTypeName(alert.type)) + " " + Quoted(alert.message);
  if (alert.hasExplanation) line += " explanation " + Quoted(alert.explanation);
  line += " buttons";
  for (const AlertButton& button : alert.buttons)
    line += " " + Quoted(button.title) + "=" + std::to_string(button.item);
  line += " default " + std::to_string(alert.defaultItem) + " cancel " +
          std::to_string(alert.cancelItem);
  mTranscript.Line(line);
  const ScriptStep* step = NextAction("an alert to be answered");
  if (step == nullptr) return 0;
  if (step->kind != ScriptStep::kAlert) {
    Fail(Misfit(*step, "an alert is shown"));
    return 0;
  }
  for (const AlertButton& button : alert.buttons) {
    if (button.item == step->number) {
      mTranscript.Line("alert answered " + std::to_string(button.item));
      return button.item;
    }
  }
  Fail(Misfit(*step, "the alert has no button " + std::to_string(step->number)));
  return 0;
}

void RecordBrowser(Transcript& transcript, const NavBrowser& browser) {
  std::string line = "choose folder " + Quoted(browser.folder) + " message " +
                     Quoted(browser.message) + (browser.allowMultiple ? " several" : " single") +
                     (browser.supportPackages ? " packages-as-items" : " packages-as-folders");
  if (!browser.startSelection.empty()) line += " selected " + Quoted(browser.startSelection);
  transcript.Line(line);
  for (const NavItem& item : browser.items) {
    const char* kind = item.isPackage && browser.supportPackages ? "package"
                       : item.isFolder                           ? "folder"
                                                                 : "file";
    transcript.Line("  item " + Quoted(item.name) + " " + kind);
  }
}

OSStatus HeadlessBackend::RunChooseSession(NavBrowser& browser) {
  RecordBrowser(mTranscript, browser);
  const ScriptStep* step = NextAction("the choose dialog to be answered");
  if (step == nullptr) return userCanceledErr;
  if (step->kind == ScriptStep::kCancel) {
    browser.Cancel();
    mTranscript.Line("choose cancelled");
    return noErr;
  }
  if (step->kind != ScriptStep::kChoose) {
    Fail(Misfit(*step, "the choose dialog is shown"));
    return userCanceledErr;
  }
  // The dialog's own route to the item: from the root, each folder on the
  // way opened from the list as the user would open it (a package cannot be
  // opened, and what the filter hides is not there to open), ".." going up
  // as the dialog goes up. The item chosen is then the one the list shows.
  const std::string& path = step->argument;
  std::vector<std::string> route;
  for (size_t start = 0; start < path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty() && component != ".") route.push_back(component);
    start = end + 1;
  }
  if (path.empty() || path[0] != '/' || route.empty() || route.back() == "..") {
    Fail(Misfit(*step, "a choice is an absolute path to an item"));
    return userCanceledErr;
  }
  if (browser.GoTo("/") != noErr) {
    Fail(Misfit(*step, "the dialog cannot go to \"/\""));
    return userCanceledErr;
  }
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    if (route[i] == "..") {
      browser.GoUp();
      continue;
    }
    long index = browser.Find(route[i]);
    if (index < 0 || browser.Open(static_cast<size_t>(index)) != noErr) {
      Fail(Misfit(*step,
                  "the dialog cannot open " + Quoted(route[i]) + " in " + Quoted(browser.folder)));
      return userCanceledErr;
    }
  }
  long index = browser.Find(route.back());
  if (index < 0) {
    Fail(Misfit(*step, "the dialog does not offer " + Quoted(route.back()) + " in " +
                           Quoted(browser.folder)));
    return userCanceledErr;
  }
  browser.Select({static_cast<size_t>(index)});
  browser.Choose();
  mTranscript.Line("choose chose " + Quoted(browser.items[static_cast<size_t>(index)].path));
  return noErr;
}

bool HeadlessBackend::OpenDocument(const std::string& path) {
  mTranscript.Line("open " + Quoted(path));
  return !mRealOpener;
}
