// The About box the toolbox shows for the About command.
#include <Carbon/Carbon.h>

#include <string>

#include "toolbox/StandardHandlers.h"
#include "toolbox/ToolboxText.h"

static std::string InfoText(CFBundleRef bundle, CFStringRef key) {
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::string();
  const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8);
  return text == nullptr ? std::string() : std::string(text);
}

// A note alert with the bundle's name, version and copyright.
void ShowStandardAboutBox() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  std::string name, version, copyright;
  if (bundle != nullptr) {
    name = InfoText(bundle, CFSTR("CFBundleName"));
    version = InfoText(bundle, CFSTR("CFBundleShortVersionString"));
    if (version.empty()) version = InfoText(bundle, CFSTR("CFBundleVersion"));
    copyright = InfoText(bundle, CFSTR("NSHumanReadableCopyright"));
  }
  if (name.empty()) name = ToolboxText("This application");
  std::string details;
  if (!version.empty()) {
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
    DialogItemIndex item = 0;
    RunStandardAlert(alert, nullptr, &item);
  }
  if (explanation != nullptr) CFRelease(explanation);
  if (message != nullptr) CFRelease(message);
}
