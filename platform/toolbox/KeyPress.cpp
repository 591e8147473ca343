// Keys by name, for scripts, tests and messages.
#include "toolbox/KeyPress.h"

#include <cstring>

#include "Unicode.h"

namespace {

struct Named {
  const char* name;
  KeyCode code;
};

// The table is read both ways, by ParseKeyName and KeyName. Space and the function keys are absent
// because both functions treat them apart.
constexpr Named kNames[] = {
    {"Return", KeyCode::kReturn},
    {"Escape", KeyCode::kEscape},
    {"Tab", KeyCode::kTab},
    {"BackTab", KeyCode::kBackTab},
    {"Up", KeyCode::kUp},
    {"Down", KeyCode::kDown},
    {"Left", KeyCode::kLeft},
    {"Right", KeyCode::kRight},
    {"Home", KeyCode::kHome},
    {"End", KeyCode::kEnd},
    {"PageUp", KeyCode::kPageUp},
    {"PageDown", KeyCode::kPageDown},
    {"Backspace", KeyCode::kBackspace},
    {"Delete", KeyCode::kDelete},
};

// The prefix is cut off only when something follows it, so "Ctrl++" is the plus key with Ctrl,
// while "Ctrl+" alone stays whole and is later refused as more than one character.
bool TakePrefix(std::string& name, const char* prefix) {
  size_t length = std::strlen(prefix);
  if (name.size() <= length || name.compare(0, length, prefix) != 0) return false;
  name.erase(0, length);
  return true;
}

}  // namespace

KeyPress NamedKey(KeyCode code) {
  KeyPress key;
  key.code = code;
  return key;
}

KeyPress CharacterKey(char32_t character) {
  KeyPress key;
  key.code = KeyCode::kCharacter;
  key.character = character;
  return key;
}

KeyPress FunctionKey(int number) {
  KeyPress key;
  key.code = KeyCode::kFunction;
  key.function = number;
  return key;
}

bool ParseKeyName(const std::string& text, KeyPress* out) {
  std::string name = text;
  bool control = false, alt = false, shift = false;
  // Passes repeat until one takes nothing, so the prefixes may come in any order: "Shift+Ctrl+Tab"
  // loses "Shift+" in the first pass and "Ctrl+" in the second.
  for (bool more = true; more;) {
    more = false;
    if (TakePrefix(name, "Ctrl+")) more = control = true;
    if (TakePrefix(name, "Alt+")) more = alt = true;
    if (TakePrefix(name, "Shift+")) more = shift = true;
  }
  KeyPress key;
  for (const Named& each : kNames) {
    if (name == each.name) key.code = each.code;
  }
  if (name == "Space") key = CharacterKey(U' ');
  // A lone "F" is too short for this and stays a character. The digits are checked first because
  // std::stoi throws on text that is no number.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
      name.find_first_not_of("0123456789", 1) == std::string::npos) {
    int number = std::stoi(name.substr(1));
    // "F0", "F13" and "F05" are refused here.
    if (number < 1 || number > 12 || name[1] == '0') return false;
    key = FunctionKey(number);
  }
  if (key.code == KeyCode::kNone && !name.empty() && host::IsValidUTF8(name)) {
    size_t offset = 0;
    char32_t character = host::DecodeUTF8(name, offset);
    // Decoding must have used up the whole name: "é" passes although it takes two bytes, "ab" does
    // not. Control characters are no keys by this route.
    if (offset != name.size() || character < 0x20 || character == 0x7F) return false;
    key = CharacterKey(character);
  }
  if (key.code == KeyCode::kNone) return false;
  if (shift) {
    // Only Tab takes Shift as a key of its own; a shifted character is typed
    // as the character it gives.
    if (key.code != KeyCode::kTab && key.code != KeyCode::kBackTab) return false;
    key.code = KeyCode::kBackTab;
  }
  if ((control || alt) && key.code == KeyCode::kCharacter) {
    // "Ctrl+L" and "Ctrl+l" both give 'l', the form in which menu items and mnemonics are
    // compared. Only A to Z are folded.
    char32_t c = key.character;
    if (c >= U'A' && c <= U'Z') key.character = c - U'A' + U'a';
  }
  // The modifiers are set last because the branches above may replace the whole key; the caller's
  // key is written only on success.
  key.control = control;
  key.alt = alt;
  *out = key;
  return true;
}

// Shift is never written, so "Shift+Tab" comes back as "BackTab". A key without a code gives
// "None", which ParseKeyName refuses.
std::string KeyName(const KeyPress& key) {
  std::string name = std::string(key.control ? "Ctrl+" : "") + (key.alt ? "Alt+" : "");
  for (const Named& each : kNames) {
    if (key.code == each.code) return name + each.name;
  }
  if (key.code == KeyCode::kFunction) return name + "F" + std::to_string(key.function);
  if (key.code == KeyCode::kCharacter) {
    if (key.character == U' ') return name + "Space";
    host::AppendUTF8(name, key.character);
    return name;
  }
  return name + "None";
}
