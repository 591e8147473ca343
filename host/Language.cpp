// The language order used to find localized resources.
#include "Language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Turns the user's locale settings into an ordered list, without repeats, of folder names under
// which localized resources may be stored. The environment gives languages in order of preference,
// and each is expanded through a small table pairing codes with English names, so that both
// spellings are tried. The development region and English follow as fallbacks. The finished list
// is kept per thread and reused while the settings and the region stay the same.
struct LanguageName {
  const char* code;
  const char* name;
};

const LanguageName kLanguages[] = {
    {"en", "English"}, {"fr", "French"},   {"de", "German"}, {"es", "Spanish"},
    {"it", "Italian"}, {"ja", "Japanese"}, {"nl", "Dutch"},
};

// A repeated name keeps its first, best-ranked place. Names may come straight from the environment
// and end up as folder names, so an empty one, a path or a dot entry is dropped.
void AddUnique(std::vector<std::string>& names, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The locale of the messages: the first of LC_ALL, LC_MESSAGES and LANG that
// is set, as the C library takes it.
std::string MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value != nullptr && *value != '\0') return value;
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
    // The code matches whatever the territory, the English name only as a whole: "fr_CA.UTF-8"
    // gives "French", "fr_CA", "fr", while "French" gives "French", "fr".
    if (code == entry.code || locale == entry.name) {
      AddUnique(names, entry.name);
      AddUnique(names, locale == entry.name ? std::string(entry.code) : locale);
      AddUnique(names, entry.code);
      return names;
    }
  }
  // A language outside the table, such as "pt_BR", yields "pt_BR" and then "pt"; an empty one
  // yields nothing.
  AddUnique(names, locale);
  AddUnique(names, code);
  return names;
}

std::vector<std::string> host::UserLanguages() {
  std::string locale = MessagesLocale();
  std::string base = locale.substr(0, locale.find_first_of(".@"));
  // "C.UTF-8" has been cut to "C" by now. This return comes before LANGUAGE is read, so that list
  // has no effect here.
  if (base.empty() || base == "C" || base == "POSIX") return {"en"};
  std::vector<std::string> languages;
  const char* list = getenv("LANGUAGE");
  std::string preferred = list != nullptr ? list : "";
  for (size_t start = 0; start < preferred.size();) {
    size_t end = preferred.find(':', start);
    if (end == std::string::npos) end = preferred.size();
    AddUnique(languages, preferred.substr(start, end - start));
    start = end + 1;
  }
  // Repeats are judged by spelling: LANGUAGE "fr:de" with the locale "de_DE.UTF-8" gives three
  // entries, and LocalizationFolderNames drops the folder names they share.
  AddUnique(languages, locale);
  return languages;
}

std::string host::LanguageCode(const std::string& language) {
  std::string locale = language.substr(0, language.find_first_of(".@"));
  std::replace(locale.begin(), locale.end(), '-', '_');
  for (const LanguageName& entry : kLanguages) {
    if (locale == entry.name) return entry.code;
  }
  return locale;
}

const std::vector<std::string>& host::LocalizationFolderNames(
    const std::string& developmentRegion) {
  // Asked at every resource lookup, most often with the same settings and
  // region as the time before: that answer is kept, and told from another
  // by the settings' texts alone.
  static constexpr const char* kSettings[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  struct Last {
    bool made = false;
    std::string settings[std::size(kSettings)];
    bool set[std::size(kSettings)] = {};
    std::string region;
    std::vector<std::string> names;
  };
  thread_local Last last;
  bool same = last.made && last.region == developmentRegion;
  for (size_t i = 0; i < std::size(kSettings) && same; ++i) {
    const char* value = getenv(kSettings[i]);
    // An unset variable and an empty one count as different settings. The null test must come
    // before the comparison of texts.
    same = last.set[i] == (value != nullptr) && (value == nullptr || last.settings[i] == value);
  }
  if (same) return last.names;
  std::vector<std::string> names;
  auto add = [&names](const std::string& language) {
    for (const std::string& name : host::LanguageFolderNames(language)) AddUnique(names, name);
  };
  for (const std::string& language : UserLanguages()) add(language);
  if (!developmentRegion.empty()) add(developmentRegion);
  add("English");
  last.made = true;
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    const char* value = getenv(kSettings[i]);
    last.set[i] = value != nullptr;
    last.settings[i] = value != nullptr ? value : "";
  }
  last.region = developmentRegion;
  last.names = std::move(names);
  return last.names;
}
