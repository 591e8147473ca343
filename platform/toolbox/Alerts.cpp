// Standard alerts: what CreateStandardAlert makes, and its modal run.
#include "Counters.h"
#include "Faults.h"
#include "toolbox/AlertModel.h"
#include "toolbox/AlertSession.h"
#include "toolbox/Backend.h"
#include "toolbox/ToolboxText.h"

// Builds a standard alert from the caller's strings and runs it once. CreateStandardAlert copies
// everything into an AlertModel, RunStandardAlert wraps that model in an AlertSession and hands it
// to the current backend, and the session's answer becomes the item hit. An alert that is created
// has to be run, since the run is what deletes it here and brings the "dialogs" counter back down.
const char* AlertTypeName(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return "stop";
    case kAlertNoteAlert:
      return "note";
    case kAlertCautionAlert:
      return "caution";
    case kAlertPlainAlert:
      return "plain";
  }
  return "unknown";
}

// Goes through the items in screen order and collects matching indexes: buttons stored as OK,
// Cancel, Other give 2, 1, 0. A button with some other item is left out.
std::vector<size_t> ButtonsLeftToRight(const AlertModel& model) {
  std::vector<size_t> order;
  for (DialogItemIndex item :
       {kAlertStdAlertOtherButton, kAlertStdAlertCancelButton, kAlertStdAlertOKButton}) {
    for (size_t i = 0; i < model.buttons.size(); ++i)
      if (model.buttons[i].item == item) order.push_back(i);
  }
  return order;
}

// A null pointer becomes an empty string, because a std::string must not be built from null.
static std::string Text(CFStringRef string) {
  const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
  return text == nullptr ? std::string() : std::string(text);
}

// A button's text: absent, the platform's own wording, or the caller's.
static void AddButton(AlertModel& model, CFStringRef text, const char* platformText,
                      DialogItemIndex item) {
  if (text == nullptr) return;
  // The address -1 is a marker for the platform's wording, not a string object, so it is compared
  // before Text could try to read it.
  std::string title =
      text == reinterpret_cast<CFStringRef>(-1L) ? ToolboxText(platformText) : Text(text);
  model.buttons.push_back({title, item});
}

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
  if (param == nullptr || version != kStdCFStringAlertVersionOne) return paramErr;
  *param = AlertStdCFStringAlertParamRec{};
  param->version = version;
  param->movable = true;
  param->defaultText = kAlertDefaultOKText;
  param->defaultButton = kAlertStdAlertOKButton;
  return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
  if (error == nullptr || outAlert == nullptr) return paramErr;
  if (alertType < kAlertStopAlert || alertType > kAlertPlainAlert) return paramErr;
  // Bad arguments are turned away before this check, so an injected fault shows only on a call
  // that is otherwise valid.
  if (OSStatus status = FaultCheck("CreateStandardAlert")) return status;
  auto* alert = new OpaqueDialogPtr;
  AlertModel& model = alert->model;
  model.type = alertType;
  model.message = Text(error);
  model.hasExplanation = explanation != nullptr;
  if (explanation != nullptr) model.explanation = Text(explanation);
  if (param == nullptr) {
    model.buttons.push_back({ToolboxText("OK"), kAlertStdAlertOKButton});
  } else {
    AddButton(model, param->defaultText, "OK", kAlertStdAlertOKButton);
    AddButton(model, param->cancelText, "Cancel", kAlertStdAlertCancelButton);
    AddButton(model, param->otherText, "Don't Save", kAlertStdAlertOtherButton);
    // A record without any button text still gets OK; otherwise the alert would have no button to
    // answer it with.
    if (model.buttons.empty()) model.buttons.push_back({ToolboxText("OK"), kAlertStdAlertOKButton});
    model.defaultItem = param->defaultButton;
    model.cancelItem = param->cancelButton;
  }
  CounterAdd("dialogs", 1);
  *outAlert = alert;
  return noErr;
}

// Past the null check the alert is deleted on every path, an injected fault included, so the
// caller must not use the reference again, even after an error.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP, DialogItemIndex* outItemHit) {
  if (alert == nullptr) return paramErr;
  OSStatus status = FaultCheck("RunStandardAlert");
  DialogItemIndex item = 0;
  if (status == noErr) {
    // The session refers to the model inside the alert, so it lives in this block and is gone
    // before the delete below.
    AlertSession session(alert->model);
    CurrentBackend().RunAlert(session);
    item = session.Answer();
    // A backend that returns without an answer counts as a failure, and outItemHit is left
    // untouched.
    if (item == 0) status = paramErr;
  }
  if (outItemHit != nullptr && status == noErr) *outItemHit = item;
  CounterAdd("dialogs", -1);
  delete alert;
  return status;
}
