// The About box the toolbox shows for the About command.
#include <Carbon/Carbon.h>

#include <string>

#include "toolbox/AlertModel.h"
#include "toolbox/ApplicationInfo.h"
#include "toolbox/StandardHandlers.h"
#include "toolbox/ToolboxText.h"

// A note alert with the bundle's name, version and copyright.
void ShowStandardAboutBox() {
  std::string name = ApplicationName();
  std::string version = InfoDictionaryText(CFSTR("CFBundleShortVersionString"));
  // The build version stands in only when the short version is missing or empty.
  if (version.empty()) version = InfoDictionaryText(CFSTR("CFBundleVersion"));
  std::string copyright = InfoDictionaryText(CFSTR("NSHumanReadableCopyright"));
  std::string details;
  if (!version.empty()) {
    // The placeholder is looked for in the text ToolboxText returns, so "Version %@" with 1.2
    // becomes "Version 1.2"; a text without the placeholder is shown unchanged.
    details = ToolboxText("Version %@");
    size_t at = details.find("%@");
    if (at != std::string::npos) details.replace(at, 2, version);
  }
  if (!copyright.empty()) details += (details.empty() ? "" : "\n") + copyright;

  CFStringRef message = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
  CFStringRef explanation =
      details.empty() ? nullptr
                      : CFStringCreateWithCString(nullptr, details.c_str(), kCFStringEncodingUTF8);
  DialogRef alert = nullptr;
  if (message != nullptr &&
      CreateStandardAlert(kAlertNoteAlert, message, explanation, nullptr, &alert) == noErr) {
    // This has to be set before the run, which shows the alert and then deletes it; nothing here
    // may touch the alert afterwards.
    alert->model.about = true;
    DialogItemIndex item = 0;
    RunStandardAlert(alert, nullptr, &item);
  }
  if (explanation != nullptr) CFRelease(explanation);
  if (message != nullptr) CFRelease(message);
}
