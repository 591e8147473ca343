// Looking up and formatting the installer's texts.
#include "Texts.h"

// Looks up a localized text of the main bundle, the key also its default.
static CFStringRef CopyLocalizedText(CFStringRef key) {
  return CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, NULL);
}

CFStringRef CopyInstallerText(const char* key, const char* first, const char* second) {
  CFStringRef keyString =
      CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  // CFRelease must not be given null, so each step returns before the next when its string could
  // not be made.
  if (keyString == NULL) return NULL;
  CFStringRef format = CopyLocalizedText(keyString);
  CFRelease(keyString);
  if (format == NULL) return NULL;
  // The looked-up text is itself the format: its %s take first and then second, and a literal
  // percent sign in it has to be written %%.
  CFStringRef text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, first, second);
  CFRelease(format);
  return text;
}

std::string InstallerText(const char* key, const char* first, const char* second) {
  CFStringRef text = CopyInstallerText(key, first, second);
  if (text == NULL) return std::string();
  const char* bytes = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
  std::string result = bytes != NULL ? bytes : "";
  // The bytes may lie inside the string object, so it is released only after result has copied
  // them.
  CFRelease(text);
  return result;
}

// The status name picks the strings, "Result." and "Advice." before it, so a new status needs both
// in the bundle or the bare key is shown. On success the arguments are destination and version, on
// failure subject and detail.
void DescribeResult(const InstallResult& result, std::string* what, std::string* advice) {
  std::string name = InstallStatusName(result.status);
  if (result.Succeeded()) {
    *what = InstallerText(("Result." + name).c_str(), result.destination.c_str(),
                          result.version.c_str());
    *advice = result.detail.empty() ? "" : InstallerText("Warning", result.detail.c_str());
    return;
  }
  *what = InstallerText(("Result." + name).c_str(), result.subject.c_str(), result.detail.c_str());
  *advice =
      InstallerText(("Advice." + name).c_str(), result.subject.c_str(), result.detail.c_str());
}

// Uses the same key prefixes as DescribeResult, so a status named here must not clash with an
// install status of another meaning.
void DescribeStatus(const std::string& status, std::string* what, std::string* advice) {
  *what = InstallerText(("Result." + status).c_str());
  *advice = InstallerText(("Advice." + status).c_str());
}

std::string SignerText(const PackageSigner& signer) {
  return InstallerText("Signer", signer.keyComment.c_str(), signer.keyId.c_str());
}
