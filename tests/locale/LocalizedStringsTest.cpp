// Every language's Localizable.strings must hold every key the updater looks
// up, and each text the updater formats must ask for the same arguments as
// the English one, so that no translation can make a text vanish (a missing
// key, a format the engine refuses) or show the wrong argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StringsTable.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = fs::path(UPDATE_SOURCE_DIR) / "resources/bundle/Contents/Resources";

// Keys the updater shows as they stand, never as a format.
const std::set<std::string> kShownAsTheyStand = {"MinimumOS", "QuitButton", "VersMismatch",
                                                 "Problem"};
// Keys the updater is known to look up; the scan of main.cpp must find them
// all, which proves the scan itself still works.
const std::set<std::string> kKnownKeys = {
    "MinimumOS",    "MenuAboutUpdate", "WindowTitleUpdate", "WelcomeTextUpdate",
    "InfoText",     "LocateButton",    "QuitButton",        "AppIsRunningUpdate",
    "VersMismatch", "Problem",         "LocateAppMsg"};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The text between the parentheses that open at `open`, or nullopt when they
// never close.
std::optional<std::string> Parenthesized(const std::string& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return text.substr(open + 1, i - open - 1);
    }
  }
  return std::nullopt;
}

// The argument at `index` of a call's argument text, split at top-level commas.
std::string Argument(const std::string& arguments, size_t index) {
  int depth = 0;
  size_t start = 0, current = 0;
  for (size_t i = 0; i <= arguments.size(); ++i) {
    char c = i < arguments.size() ? arguments[i] : ',';
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      if (current++ == index) return arguments.substr(start, i - start);
      start = i + 1;
    }
  }
  return {};
}

// The texts of the CFSTR("...") constants in a piece of source.
std::vector<std::string> StringConstantsIn(const std::string& code) {
  std::vector<std::string> texts;
  for (size_t at = code.find("CFSTR"); at != std::string::npos; at = code.find("CFSTR", at + 1)) {
    size_t open = code.find_first_not_of(" \t\n", at + 5);
    if (open == std::string::npos || code[open] != '(') continue;
    size_t quote = code.find_first_not_of(" \t\n", open + 1);
    if (quote == std::string::npos || code[quote] != '"') continue;
    size_t end = code.find('"', quote + 1);
    if (end != std::string::npos) texts.push_back(code.substr(quote + 1, end - quote - 1));
  }
  return texts;
}

// Every CFSTR("...") that main.cpp passes as the key of a localized-string
// lookup: the second argument of CFBundleCopyLocalizedString, the only one of
// CopyLocalizedText (a choice such as `a ? CFSTR("X") : CFSTR("Y")` gives both).
std::set<std::string> KeysLookedUpByTheUpdater() {
  std::string source = ReadFile(fs::path(UPDATE_SOURCE_DIR) / "main.cpp");
  std::set<std::string> keys;
  for (auto [call, keyIndex] :
       {std::pair{"CFBundleCopyLocalizedString", 1}, std::pair{"CopyLocalizedText", 0}}) {
    for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
      size_t open = source.find_first_not_of(" \t\n", at + std::string(call).size());
      if (open == std::string::npos || source[open] != '(') continue;
      std::optional<std::string> arguments = Parenthesized(source, open);
      if (!arguments) continue;
      std::string key = Argument(*arguments, keyIndex);
      for (const std::string& literal : StringConstantsIn(key)) keys.insert(literal);
    }
  }
  return keys;
}

// What a conversion reads: the argument's position (0-based) and the kind
// of value it must be.
struct Read {
  long position;
  char kind;  // 's' C string, 'i' integer, 'f' double, '@' object, 'p' pointer
  bool operator<(const Read& other) const {
    return std::tie(position, kind) < std::tie(other.position, other.kind);
  }
  bool operator==(const Read& other) const {
    return position == other.position && kind == other.kind;
  }
};

// The arguments a format reads, in the format engine's grammar:
// %[n$][flags][width|*[n$]][.precision|.*[n$]][length]conversion; positions
// are explicit or counted in order. Nullopt when the engine refuses the format.
std::optional<std::vector<Read>> ReadsOf(std::string_view format) {
  std::vector<Read> reads;
  long next = 0;
  size_t i = 0;
  auto digit = [&](size_t at) {
    return at < format.size() && format[at] >= '0' && format[at] <= '9';
  };
  // An explicit "n$" at i (advancing past it): its 0-based position, -1 when
  // there is none, -2 for the "0$" the engine refuses.
  auto explicitPosition = [&]() -> long {
    size_t j = i;
    long value = 0;
    while (digit(j) && value < 1000000) value = value * 10 + (format[j++] - '0');
    if (j == i || j >= format.size() || format[j] != '$') return -1;
    i = j + 1;
    return value == 0 ? -2 : value - 1;
  };
  while ((i = format.find('%', i)) != std::string_view::npos) {
    ++i;
    // The conversion's own argument is counted after those of its '*' fields.
    long own = explicitPosition();
    if (own == -2) return std::nullopt;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
      ++i;
    for (int field = 0; field < 2; ++field) {
      if (field == 1) {
        if (i >= format.size() || format[i] != '.') break;
        ++i;
      }
      if (i < format.size() && format[i] == '*') {
        ++i;
        long star = explicitPosition();
        if (star == -2) return std::nullopt;
        reads.push_back({star >= 0 ? star : next++, 'i'});
      } else {
        while (digit(i)) ++i;
      }
    }
    while (i < format.size() &&
           std::string_view("hlqzjtL").find(format[i]) != std::string_view::npos)
      ++i;
    if (i >= format.size()) return std::nullopt;  // a '%' cut short
    char conversion = format[i++];
    if (conversion == '%') continue;
    char kind;
    if (std::string_view("diuxXoc").find(conversion) != std::string_view::npos) {
      kind = 'i';
    } else if (std::string_view("fFeEgGaA").find(conversion) != std::string_view::npos) {
      kind = 'f';
    } else if (conversion == 's' || conversion == '@' || conversion == 'p') {
      kind = conversion;
    } else {
      return std::nullopt;  // %n and anything unknown
    }
    reads.push_back({own >= 0 ? own : next++, kind});
  }
  std::sort(reads.begin(), reads.end());
  return reads;
}

std::string Describe(const std::optional<std::vector<Read>>& reads) {
  if (!reads) return "a format the engine refuses";
  std::string text;
  for (const Read& read : *reads)
    text += "%" + std::to_string(read.position + 1) + "$" + read.kind + " ";
  return text.empty() ? "no argument" : text;
}

struct Language {
  std::string name;
  StringsTable table;
  bool parsedWhole = false;
};

std::vector<Language> Languages() {
  std::vector<Language> languages;
  for (const fs::directory_entry& entry : fs::directory_iterator(kResources)) {
    fs::path strings = entry.path() / "Localizable.strings";
    if (entry.path().extension() != ".lproj" || !fs::exists(strings)) continue;
    Language language;
    language.name = entry.path().stem().string();
    language.parsedWhole = host::ParseStringsTable(ReadFile(strings), language.table);
    languages.push_back(std::move(language));
  }
  std::sort(languages.begin(), languages.end(),
            [](const Language& a, const Language& b) { return a.name < b.name; });
  return languages;
}

const Language* Find(const std::vector<Language>& languages, const std::string& name) {
  for (const Language& language : languages)
    if (language.name == name) return &language;
  return nullptr;
}

TEST(LocalizedStrings, TheScanOfTheUpdaterFindsItsKeys) {
  std::set<std::string> keys = KeysLookedUpByTheUpdater();
  for (const std::string& key : kKnownKeys) EXPECT_TRUE(keys.count(key)) << key;
}

TEST(LocalizedStrings, EveryLanguageHasEveryKey) {
  std::vector<Language> languages = Languages();
  ASSERT_NE(Find(languages, "English"), nullptr);
  EXPECT_GE(languages.size(), 2u);
  std::set<std::string> keys = KeysLookedUpByTheUpdater();
  keys.insert(kKnownKeys.begin(), kKnownKeys.end());
  for (const Language& language : languages) {
    EXPECT_TRUE(language.parsedWhole) << language.name << ": the table does not parse to its end";
    for (const std::string& key : keys) {
      auto found = language.table.find(key);
      if (found == language.table.end()) {
        ADD_FAILURE() << language.name << " lacks " << key;
      } else {
        EXPECT_FALSE(found->second.empty()) << language.name << ": " << key << " is empty";
      }
    }
  }
}

TEST(LocalizedStrings, EveryFormatReadsTheSameArgumentsAsEnglish) {
  std::vector<Language> languages = Languages();
  const Language* english = Find(languages, "English");
  ASSERT_NE(english, nullptr);
  std::set<std::string> keys = KeysLookedUpByTheUpdater();
  keys.insert(kKnownKeys.begin(), kKnownKeys.end());
  for (const std::string& key : keys) {
    if (kShownAsTheyStand.count(key) || !english->table.count(key)) continue;
    std::optional<std::vector<Read>> expected = ReadsOf(english->table.at(key));
    EXPECT_TRUE(expected) << "English " << key << " is a format the engine refuses";
    for (const Language& language : languages) {
      auto found = language.table.find(key);
      if (found == language.table.end()) continue;  // reported by EveryLanguageHasEveryKey
      std::optional<std::vector<Read>> reads = ReadsOf(found->second);
      EXPECT_EQ(reads, expected) << language.name << " " << key << " reads " << Describe(reads)
                                 << "where English reads " << Describe(expected);
    }
  }
}

// The comparison above is only as good as its reading of formats.
TEST(LocalizedStrings, FormatsAreComparedByWhatTheyRead) {
  struct Case {
    const char* english;
    const char* translation;
    bool same;
  };
  const Case cases[] = {
      {"About %s Update", "À propos de la mise à jour de %s", true},
      {"%s Update%s.", "Mise à jour%2$s de %1$s.", true},
      {"patch %s%s to %s", "pour %3$s, correctif %1$s%2$s", true},
      {"%s Update", "%s %s", false},        // reads an argument never given
      {"%s Update", "Mise à jour", false},  // drops the argument
      {"%s Update", "%d Update", false},    // reads it as another kind
      {"%s%s", "%1$s%1$s", false},          // the second argument never shown
      {"100%% of %s", "%s à 100 %%", true},
      {"Locate %s", "Localiser %", false},  // a format the engine refuses
      {"%*d items", "%d items", false},     // '*' reads an integer of its own
      {"%ld of %@", "%2$@ : %1$lu", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsOf(c.english) == ReadsOf(c.translation), c.same)
        << c.english << " / " << c.translation;
  }
}

}  // namespace
