// Which localization folders (Resources/<name>.lproj) to look in, best first.
#pragma once

#include <string>
#include <vector>

namespace host {

// The user's language from LC_ALL, LC_MESSAGES or LANG (the first that is
// set and is not "C" or "POSIX"), then the development region, then English;
// each as every folder name it may go by ("French", "fr_FR", "fr"), without
// repeats.
std::vector<std::string> LocalizationFolderNames(const std::string& developmentRegion);

// The folder names of one language, as written in a locale ("fr_FR.UTF-8"),
// a language name ("French") or a code ("fr").
std::vector<std::string> LanguageFolderNames(const std::string& language);

}  // namespace host
