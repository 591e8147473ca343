// The scripted user: each step becomes the input it stands for, and every
// thing shown becomes a line of the transcript.
#include "backends/headless/HeadlessBackend.h"

#include <algorithm>

#include "Faults.h"
#include "Unicode.h"
#include "nav/ChooseSession.h"
#include "toolbox/AlertSession.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"
#include "toolbox/Readiness.h"
#include "toolbox/WindowModel.h"

HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> steps,
                                 std::function<void(const std::string&)> sink,
                                 std::function<void(const std::string&)> onError)
    : mSteps(std::move(steps)), mTranscript(std::move(sink)), mOnError(std::move(onError)) {
  // Fault reports go through Note, so they land in the transcript after any changes still pending.
  FaultSetListener([this](const char* name, OSStatus status) {
    Note("fault " + std::string(name) + " " + std::to_string(status));
  });
  // Fail and opener steps at the head of the script take effect here, before the program first
  // waits for input.
  ApplyFaults();
}

static std::string Title(WindowRef window) {
  return Quoted(window->title);
}

// The line serves both as transcript text and as the value FlushChanges compares, so a property
// left out of it can't show up as a change. An empty line means the view is not recorded: the
// root, and panes without a signature.
std::string ViewLine(ControlRef view) {
  std::string id = FourCharText(view->id.signature);
  std::string line;
  switch (view->kind) {
    case ViewKind::kImageView:
      if (view->image == nullptr) {
        line = "  image " + id + " none";
      } else {
        line = "  image " + id + " " + std::to_string(CGImageGetWidth(view->image)) + "x" +
               std::to_string(CGImageGetHeight(view->image)) + " scale-to-fit " +
               (view->scaleToFit ? "yes" : "no");
      }
      break;
    case ViewKind::kStaticText:
      line = "  text " + id + " " + Quoted(view->text);
      break;
    case ViewKind::kPushButton:
      line = "  button " + id + " " + Quoted(view->text) + (view->isDefault ? " default" : "") +
             (view->isCancel ? " cancel" : "");
      break;
    case ViewKind::kProgressBar:
      // The minimum is named only when it isn't 0: value 3 with maximum 10 reads "3 of 10", and
      // with minimum 1 "3 of 10 from 1".
      line = "  progress " + id + " " + std::to_string(view->value) + " of " +
             std::to_string(view->maximum) +
             (view->minimum != 0 ? " from " + std::to_string(view->minimum) : "") +
             (view->indeterminate ? " indeterminate" : "");
      break;
    case ViewKind::kScrollingText:
      line = "  scrolltext " + id + " " + Quoted(view->text) + " top " +
             std::to_string(view->value) + " of " + std::to_string(view->maximum);
      break;
    case ViewKind::kUserPane:
      if (view->id.signature != 0) line = "  pane " + id;
      break;
    case ViewKind::kRoot:
      break;
  }
  if (!line.empty() && !view->enabled) line += " disabled";
  return line;
}

// Pending window changes are written first, so they stand before the event that followed them.
// Code that writes to mTranscript directly has to flush by itself to keep that order.
void HeadlessBackend::Note(const std::string& line) {
  FlushChanges();
  mTranscript.Line(line);
}

// Writes every recorded view and keeps the lines as the baseline for later comparisons. The old
// baseline is cleared so that views no longer shown don't linger in it.
void HeadlessBackend::RecordShown(WindowRef window, const char* what) {
  mTranscript.Line("window " + Title(window) + " " + what);
  std::map<ControlRef, std::string>& shown = mShown[window];
  shown.clear();
  std::vector<OpaqueControlRef*> views;
  CollectShownViews(window->root.get(), views);
  for (OpaqueControlRef* view : views) {
    std::string line = ViewLine(view);
    if (line.empty()) continue;
    mTranscript.Line(line);
    shown[view] = line;
  }
}

void HeadlessBackend::WindowShown(WindowRef window) {
  FlushChanges();
  RecordShown(window, "shown");
  std::erase(mChanged, window);
}

// Only queues the window, once however often it changes; FlushChanges works out later what is
// different. A hidden window is not queued, because WindowShown records it in full.
void HeadlessBackend::WindowChanged(WindowRef window) {
  if (window->visible && std::find(mChanged.begin(), mChanged.end(), window) == mChanged.end())
    mChanged.push_back(window);
}

// Compares each queued window with its last recorded lines and writes only the views that differ.
// Changes between two flushes merge: a progress value going 1, 2, 3 is written once, as 3, and a
// value that returns to its old state is not written at all.
void HeadlessBackend::FlushChanges() {
  std::vector<WindowRef> changed;
  changed.swap(mChanged);
  for (WindowRef window : changed) {
    // The queue holds bare pointers, so the window must be known to be live before its fields are
    // read.
    if (!IsLiveWindow(window) || !window->visible) continue;
    std::map<ControlRef, std::string>& shown = mShown[window];
    std::map<ControlRef, std::string> now;
    std::vector<std::string> lines;
    std::vector<OpaqueControlRef*> views;
    CollectShownViews(window->root.get(), views);
    for (OpaqueControlRef* view : views) {
      std::string line = ViewLine(view);
      if (line.empty()) continue;
      auto before = shown.find(view);
      if (before == shown.end() || before->second != line) lines.push_back(line);
      now[view] = line;
    }
    // Stored even when there is nothing to write. A view that disappeared gets no line of its own,
    // but it drops out of the baseline and is reported as new if it comes back.
    shown = std::move(now);
    if (lines.empty()) continue;
    mTranscript.Line("window " + Title(window) + " changed");
    for (const std::string& line : lines) mTranscript.Line(line);
  }
}

// The baseline goes away with the window's contents; the next WindowShown builds a new one.
void HeadlessBackend::WindowHidden(WindowRef window) {
  Note("window " + Title(window) + " hidden");
  mShown.erase(window);
}

// Must be called while the window still exists, since its title is read for the line. Forgetting
// the pointer in mShown keeps a later window at the same address from being compared with this
// one's lines.
void HeadlessBackend::WindowRemoved(WindowRef window) {
  Note("window " + Title(window) + " disposed");
  mShown.erase(window);
  std::erase(mChanged, window);
}

void HeadlessBackend::MenuBarChanged() {
  std::string line = "menubar";
  for (auto& menu : MenuBar()) line += " " + Quoted(menu->title);
  Note(line);
}

// Menu items are numbered from 1, so item must lie between 1 and the number of items.
void HeadlessBackend::MenuItemChanged(MenuRef menu, MenuItemIndex item) {
  Note("menu " + std::to_string(menu->id) + " item " + std::to_string(item) + " " +
       Quoted(menu->items[item - 1].text));
}

// Here the index counts from 0, and one past the last menu is ignored without a line.
void HeadlessBackend::OpenMenu(size_t index) {
  if (index < MenuBar().size()) Note("menu " + Quoted(MenuBar()[index]->title) + " opened");
}

void HeadlessBackend::Beep() {
  Note("beep");
}

void HeadlessBackend::RecordMenus() {
  // Updating comes first so that the enabled states listed are current; the flush then writes any
  // window changes queued so far ahead of the list.
  InputUpdateMenuBarStatus();
  FlushChanges();
  for (auto& menu : MenuBar()) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItem& item = menu->items[i];
      // Separators are left out but still counted: Open, a separator and Quit are listed as items
      // 1 and 3, the same numbering MenuItemChanged uses.
      if (item.separator) continue;
      mTranscript.Line("menu " + std::to_string(menu->id) + " item " + std::to_string(i + 1) + " " +
                       Quoted(item.text) + (item.command ? " " + FourCharText(item.command) : "") +
                       (item.enabled ? " enabled" : " disabled"));
    }
  }
}

// Takes the steps that are not user input, up to the first one that is. The second loop calls back
// in after each opener step to pick up fail steps behind it: with fail, opener, fail, press, the
// first three are consumed and press is next. A later opener step replaces the script and
// transcript of an earlier one.
void HeadlessBackend::ApplyFaults() {
  while (mNext < mSteps.size() && mSteps[mNext].kind == ScriptStep::kFail) {
    const ScriptStep& step = mSteps[mNext++];
    FaultInject(step.argument, static_cast<OSStatus>(step.number), static_cast<int>(step.count),
                static_cast<int>(step.skip));
  }
  while (mNext < mSteps.size() && mSteps[mNext].kind == ScriptStep::kOpenerReal) {
    mRealOpener = true;
    mOpenedScript = mSteps[mNext].argument;
    mOpenedTranscript = mSteps[mNext].transcript;
    ++mNext;
    ApplyFaults();
  }
}

// Always returns false, so a caller can record the error and give up in one statement. Once
// mFailed is set, NextAction and PollInput take no more steps.
bool HeadlessBackend::Fail(const std::string& why) {
  mFailed = true;
  Note("error: " + why);
  mOnError(why);
  return false;
}

// Picks the step that answers a waiting program, or null when the run has failed. Fail and opener
// steps are applied first, so a script that ends with them still counts as run out. The caller's
// text for what is awaited goes into the error message.
const ScriptStep* HeadlessBackend::NextAction(const char* waitingFor) {
  if (mFailed) return nullptr;
  ApplyFaults();
  ReportWaitingForInput();
  if (mNext >= mSteps.size()) {
    Fail(std::string("the script ran out while the program waits for ") + waitingFor +
         "; add the steps that answer what the transcript shows last");
    return nullptr;
  }
  // mNext moves on before the step is carried out, because the input may open an alert or choose
  // dialog whose own loop takes the steps that follow. The returned pointer leads into mSteps,
  // which therefore must not be resized during the run.
  const ScriptStep& step = mSteps[mNext++];
  if (step.busy) {
    Fail(Misfit(step, std::string("the program is not at work: it waits for ") + waitingFor));
    return nullptr;
  }
  return &step;
}

// Turns a key step into one key press and any other step into one per character of its text.
// DecodeUTF8 advances the offset itself, which is why the loop has no increment: "né" is three
// bytes but two presses.
template <typename Take>
void HeadlessBackend::Keys(const ScriptStep& step, Take take) {
  if (step.kind == ScriptStep::kKey) {
    take(step.key);
    return;
  }
  std::string_view text = step.argument;
  for (size_t offset = 0; offset < text.size();) take(CharacterKey(host::DecodeUTF8(text, offset)));
}

// A focused button by its title, any other control by its kind and signature.
static std::string FocusName(ControlRef control) {
  if (control == nullptr) return "none";
  if (control->kind == ViewKind::kPushButton) return Quoted(control->text);
  return std::string(ViewKindName(control->kind)) + " " + FourCharText(control->id.signature);
}

static const char* PartName(ChooseSession::Part part) {
  switch (part) {
    case ChooseSession::Part::kPlaces:
      return "places";
    case ChooseSession::Part::kUp:
      return "up";
    case ChooseSession::Part::kPathBar:
      return "bar";
    case ChooseSession::Part::kPath:
      return "path";
    case ChooseSession::Part::kList:
      return "list";
    case ChooseSession::Part::kCancel:
      return "cancel";
    case ChooseSession::Part::kChoose:
      return "choose";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new part is not handled.
  return "list";
}

// Describes the choose dialog if one runs, otherwise the alert, and the front window only when
// neither does. mChoose and mAlert are set by the loops that run those sessions.
void HeadlessBackend::Look() {
  FlushChanges();
  if (mChoose != nullptr) {
    const NavBrowser& browser = mChoose->Browser();
    std::string cursor =
        browser.items.empty() ? std::string("none") : Quoted(browser.items[mChoose->Cursor()].name);
    std::string line = "look choose folder " + Quoted(browser.folder) + " cursor " + cursor +
                       " focus " + PartName(mChoose->Focus());
    if (mChoose->PathOpen()) line += " path " + Quoted(mChoose->PathText());
    mTranscript.Line(line);
    return;
  }
  if (mAlert != nullptr) {
    const AlertModel& model = mAlert->Model();
    std::string line = "look alert " + Quoted(model.message);
    if (model.hasExplanation) line += " explanation " + Quoted(model.explanation);
    mTranscript.Line(line + " focus " + Quoted(model.buttons[mAlert->Focus()].title));
    return;
  }
  WindowRef front = ActiveNonFloatingWindow();
  if (front == nullptr) {
    mTranscript.Line("look nothing");
    return;
  }
  mTranscript.Line("look window " + Title(front) + " focus " + FocusName(front->focus));
}

// Carries out a step against the front window or the menu bar. False means the step did not fit
// and the run has failed. Alerts and choose dialogs have their own versions, so steps meant for
// them are misfits here.
bool HeadlessBackend::Perform(const ScriptStep& step) {
  WindowRef front = ActiveNonFloatingWindow();
  switch (step.kind) {
    case ScriptStep::kPress: {
      if (front == nullptr) return Fail(Misfit(step, "no window is open"));
      ControlRef control = FindShownView(front->root.get(), step.code);
      if (control == nullptr) {
        ControlID id{step.code, 0};
        // This second lookup only picks the message: it tells a control that exists but isn't
        // shown from one the window doesn't have. Neither is pressed.
        bool hidden = HIViewFindByID(front->root.get(), id, &control) == noErr;
        return Fail(Misfit(
            step, hidden ? "the control is not shown" : "the front window has no such control"));
      }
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
    case ScriptStep::kKey:
    case ScriptStep::kType:
      Keys(step, [](const KeyPress& key) { InputKey(key); });
      return true;
    case ScriptStep::kLook:
      Look();
      return true;
    case ScriptStep::kAlert:
      return Fail(Misfit(step, "no alert is shown"));
    case ScriptStep::kChoose:
    case ScriptStep::kCancel:
      return Fail(Misfit(step, "no choose dialog is shown"));
    // ApplyFaults consumes these before a step is picked, so there is nothing left to do for them
    // here.
    case ScriptStep::kFail:
    case ScriptStep::kOpenerReal:
      return true;
    case ScriptStep::kOwn:
      return Fail(Misfit(step, "the step is another front end's"));
  }
  return true;
}

// Takes one step per call. False means that the script has run out or a step did not fit, and the
// reason has already been reported through Fail.
bool HeadlessBackend::WaitForInput() {
  FlushChanges();
  const ScriptStep* step = NextAction("input");
  return step != nullptr && Perform(*step);
}

// Only a busy step is taken while the program works; any other waits until
// the program waits for input.
void HeadlessBackend::PollInput() {
  // Flushing at each poll puts intermediate states, such as a moving progress bar, into the
  // transcript while the program works.
  FlushChanges();
  if (mFailed) return;
  // A fail step in front of a busy step must take effect now, and it would otherwise hide the busy
  // step from the test below.
  ApplyFaults();
  if (mNext >= mSteps.size() || !mSteps[mNext].busy) return;
  Perform(mSteps[mNext++]);
}

void HeadlessBackend::LoopQuit() {
  Note("quit");
}

bool HeadlessBackend::PerformInAlert(const ScriptStep& step, AlertSession& session) {
  switch (step.kind) {
    case ScriptStep::kAlert:
      // The number is the button's item number, as RunAlert prints it after the equals sign, not
      // its position in the list.
      if (!session.Press(static_cast<DialogItemIndex>(step.number)))
        return Fail(Misfit(step, "the alert has no button " + std::to_string(step.number)));
      return true;
    case ScriptStep::kKey:
    case ScriptStep::kType:
      Keys(step, [&](const KeyPress& key) { session.Key(key); });
      return true;
    case ScriptStep::kClose:
      if (!session.CanClose()) return Fail(Misfit(step, "the alert has no close box"));
      session.Close();
      return true;
    case ScriptStep::kLook:
      Look();
      return true;
    // Whatever would reach the window or menus behind the alert is refused, since the alert is
    // modal.
    default:
      return Fail(Misfit(step, "an alert is shown"));
  }
}

// Writes the alert down, then feeds it steps until it is answered. One type step can hold several
// key presses, so the session is asked whether it is done only between steps.
void HeadlessBackend::RunAlert(AlertSession& session) {
  const AlertModel& alert = session.Model();
  std::string line =
      "alert " + std::string(AlertTypeName(alert.type)) + " " + Quoted(alert.message);
  if (alert.hasExplanation) line += " explanation " + Quoted(alert.explanation);
  line += " buttons";
  for (const AlertButton& button : alert.buttons)
    line += " " + Quoted(button.title) + "=" + std::to_string(button.item);
  line += " default " + std::to_string(alert.defaultItem) + " cancel " +
          std::to_string(alert.cancelItem);
  Note(line);
  // Alerts can nest: the outer session is put back afterwards so that Look describes the right one
  // again.
  AlertSession* outer = mAlert;
  mAlert = &session;
  while (!session.Done()) {
    const ScriptStep* step = NextAction("an alert to be answered");
    // A failed run leaves the loop with the session unanswered, and then no answer is noted below.
    if (step == nullptr || !PerformInAlert(*step, session)) break;
  }
  mAlert = outer;
  if (session.Done()) Note("alert answered " + std::to_string(session.Answer()));
}

// Writes straight to the transcript, so the caller has to flush pending changes beforehand.
void RecordBrowser(Transcript& transcript, const NavBrowser& browser) {
  std::string line = "choose folder " + Quoted(browser.folder) + " message " +
                     Quoted(browser.message) + (browser.allowMultiple ? " several" : " single") +
                     (browser.supportPackages ? " packages-as-items" : " packages-as-folders");
  if (!browser.startSelection.empty()) line += " selected " + Quoted(browser.startSelection);
  transcript.Line(line);
  for (const NavItem& item : browser.items) {
    // A package counts as one only when the dialog treats packages as items. Otherwise it is
    // listed by its isFolder flag, as a folder the user could enter or as a file.
    const char* kind = item.isPackage && browser.supportPackages ? "package"
                       : item.isFolder                           ? "folder"
                                                                 : "file";
    transcript.Line("  item " + Quoted(item.name) + " " + kind);
  }
}

bool HeadlessBackend::PerformInChoose(const ScriptStep& step, ChooseSession& session) {
  switch (step.kind) {
    case ScriptStep::kCancel:
    case ScriptStep::kClose:
      // Closing the dialog and cancelling it are the same answer, and neither can fail to fit.
      session.PressCancel();
      return true;
    case ScriptStep::kChoose: {
      // The dialog's own route to the item (ChooseSession::ChooseItemAt).
      std::string name;
      // On failure, name receives the part of the path the dialog stopped at, and the browser's
      // folder shows how far it got.
      switch (session.ChooseItemAt(step.argument, &name)) {
        case ChooseSession::Choice::kChosen:
          return true;
        case ChooseSession::Choice::kNotAnItemPath:
          return Fail(Misfit(step, "a choice is an absolute path to an item"));
        case ChooseSession::Choice::kCannotStart:
          return Fail(Misfit(step, "the dialog cannot go to \"/\""));
        case ChooseSession::Choice::kCannotOpen:
          return Fail(Misfit(step, "the dialog cannot open " + Quoted(name) + " in " +
                                       Quoted(session.Browser().folder)));
        case ChooseSession::Choice::kNotOffered:
          return Fail(Misfit(step, "the dialog does not offer " + Quoted(name) + " in " +
                                       Quoted(session.Browser().folder)));
      }
      return true;
    }
    case ScriptStep::kKey:
    case ScriptStep::kType:
      Keys(step, [&](const KeyPress& key) { session.Key(key); });
      return true;
    case ScriptStep::kLook:
      Look();
      return true;
    default:
      return Fail(Misfit(step, "the choose dialog is shown"));
  }
}

// Runs the dialog until it is answered, comparing the session's state after each step with the
// state before it. Only differences are written, so a step that moves just the cursor adds no line
// unless a look step asks.
OSStatus HeadlessBackend::RunChooseSession(ChooseSession& session) {
  FlushChanges();
  const NavBrowser& browser = session.Browser();
  RecordBrowser(mTranscript, browser);
  ChooseSession* outer = mChoose;
  mChoose = &session;
  unsigned listing = session.Listing();
  bool pathOpen = session.PathOpen();
  std::string path = session.PathText();
  while (!session.Done()) {
    const ScriptStep* step = NextAction("the choose dialog to be answered");
    if (step == nullptr || !PerformInChoose(*step, session)) break;
    // A new listing is written in full, but not once the dialog is answered, when nobody can
    // choose from it any more.
    if (session.Listing() != listing && !session.Done()) RecordBrowser(mTranscript, browser);
    listing = session.Listing();
    // Compared once per step, not per key: typing "/tmp" in one type step gives a single path line
    // with the final text.
    if (session.PathOpen() != pathOpen || session.PathText() != path) {
      Note(session.PathOpen() ? "choose path " + Quoted(session.PathText())
                              : std::string("choose path closed"));
    }
    pathOpen = session.PathOpen();
    path = session.PathText();
  }
  mChoose = outer;
  // This result means the script failed before the dialog was answered. A user's cancel returns
  // noErr like a choice does, and the caller tells them apart by the browser's action.
  if (!session.Done()) return userCanceledErr;
  if (browser.action == kNavUserActionChoose && !browser.selection.empty()) {
    // Only the first selected item is written, even where several may be chosen.
    Note("choose chose " + Quoted(browser.PathOf(browser.selection.front())));
  } else {
    Note("choose cancelled");
  }
  return noErr;
}

// The request is written down in either case. The answer turns false once an opener step has been
// applied, and no later step turns it back.
bool HeadlessBackend::OpenDocument(const std::string& path) {
  Note("open " + Quoted(path));
  return !mRealOpener;
}

// The opened program gets the script and transcript the opener step named,
// or none: never this program's own. The scripted user's run ends once the
// programs it opened have ended.
void HeadlessBackend::PrepareProgramStart(ProgramStart* start) {
  start->settings.emplace_back("TOOLBOX_SCRIPT", mOpenedScript);
  start->settings.emplace_back("TOOLBOX_TRANSCRIPT", mOpenedTranscript);
  start->waitedFor = true;
}
