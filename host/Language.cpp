// The language order used to find localized resources.
#include "Language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct LanguageName {
  const char* code;
  const char* name;
};

const LanguageName kLanguages[] = {
    {"en", "English"}, {"fr", "French"},   {"de", "German"}, {"es", "Spanish"},
    {"it", "Italian"}, {"ja", "Japanese"}, {"nl", "Dutch"},
};

// Each name becomes a single folder name, so a '/' or a dot entry, which could lead elsewhere, is
// dropped. The first occurrence keeps its place, which preserves the order of preference.
void AddUnique(std::vector<std::string>& names, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::string UserLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string locale = value;
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    // Only this variable is passed over: LC_ALL=C.UTF-8 with LANG=fr_FR.UTF-8 still gives the
    // French locale.
    if (base == "C" || base == "POSIX") continue;
    return locale;
  }
  return {};
}

}  // namespace

std::vector<std::string> host::LanguageFolderNames(const std::string& language) {
  std::vector<std::string> names;
  // "fr_FR.UTF-8@euro" → "fr_FR"; "fr-FR" is read the same way.
  std::string locale = language.substr(0, language.find_first_of(".@"));
  std::replace(locale.begin(), locale.end(), '-', '_');
  std::string code = locale.substr(0, locale.find('_'));
  for (const LanguageName& entry : kLanguages) {
    // "fr_FR" matches by code and gives French, fr_FR, fr; "French" matches by name and gives
    // French, fr, the repeated code being dropped.
    if (code == entry.code || locale == entry.name) {
      AddUnique(names, entry.name);
      AddUnique(names, locale == entry.name ? std::string(entry.code) : locale);
      AddUnique(names, entry.code);
      return names;
    }
  }
  // A language outside the table keeps its own spelling: "pt_BR" gives pt_BR, then pt.
  AddUnique(names, locale);
  AddUnique(names, code);
  return names;
}

std::vector<std::string> host::LocalizationFolderNames(const std::string& developmentRegion) {
  // Asked at every resource lookup, most often with the same locale and
  // region as the time before: that answer is kept.
  struct Last {
    // Tells a fresh record from a kept answer for an empty locale and region, which would
    // otherwise match and return no names, not even English.
    bool made = false;
    std::string locale, region;
    std::vector<std::string> names;
  };
  // One record per thread, so no lock is needed. The environment is still read on every call, so a
  // changed locale is noticed.
  thread_local Last last;
  std::string locale = UserLocale();
  if (last.made && last.locale == locale && last.region == developmentRegion) return last.names;
  std::vector<std::string> names;
  // With LANG=fr_FR.UTF-8 and region "English" the result is French, fr_FR, fr, English, en; the
  // final English adds nothing new.
  for (const std::string& language : {locale, developmentRegion, std::string("English")}) {
    if (language.empty()) continue;
    for (const std::string& name : host::LanguageFolderNames(language)) AddUnique(names, name);
  }
  last = Last{true, locale, developmentRegion, names};
  return names;
}
