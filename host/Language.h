// Which localization folders (Resources/<name>.lproj) to look in, best first.
#pragma once

#include <string>
#include <vector>

namespace host {

// The user's languages, best first, by the C library's rule for messages:
// the locale is the first of LC_ALL, LC_MESSAGES and LANG that is set; "C"
// or "POSIX" (or none) means English alone; otherwise LANGUAGE's list of
// languages ("fr:de"), when set, comes before the locale itself.
std::vector<std::string> UserLanguages();

// The user's languages, then the development region, then English; each as
// every folder name it may go by ("French", "fr_FR", "fr"), without repeats.
// Valid until the next call on this thread.
const std::vector<std::string>& LocalizationFolderNames(const std::string& developmentRegion);

// The code a language goes by in a locale or in LANGUAGE: "French" is "fr",
// "fr_FR.UTF-8" is "fr_FR".
std::string LanguageCode(const std::string& language);

// The folder names of one language, as written in a locale ("fr_FR.UTF-8"),
// a language name ("French") or a code ("fr").
std::vector<std::string> LanguageFolderNames(const std::string& language);

}  // namespace host
