// One key as a front end hands it to the toolbox: a named key or a typed
// character, with the modifiers held. The toolbox alone decides what a key
// does (toolbox/Input.h, the modal sessions); a front end only translates
// its own input into these.
#pragma once

#include <string>

enum class KeyCode {
  kNone,
  kCharacter,  // `character` holds it; Space is the character ' '
  kReturn,     // Return and Enter alike
  kEscape,
  kTab,
  kBackTab,  // Shift+Tab
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kBackspace,
  kDelete,
  kFunction,  // F1 to F12: `function` holds the number
};

struct KeyPress {
  KeyCode code = KeyCode::kNone;
  // A typed character; with Ctrl or Alt held, a letter in lower case.
  char32_t character = 0;
  int function = 0;
  bool control = false;
  bool alt = false;

  // The key alone, without Ctrl or Alt.
  bool Is(KeyCode named) const { return code == named && !control && !alt; }
  bool IsCharacter(char32_t c) const {
    return code == KeyCode::kCharacter && character == c && !control && !alt;
  }
  // Ctrl with a letter ('a' to 'z'), Alt not held.
  bool IsControl(char letter) const {
    return code == KeyCode::kCharacter && control && !alt && character == char32_t(letter);
  }
  bool IsAlt(KeyCode named) const { return code == named && alt && !control; }
  // A character to type: no Ctrl or Alt, and not a control character.
  bool IsText() const {
    return code == KeyCode::kCharacter && !control && !alt && character >= 0x20 &&
           character != 0x7F;
  }
};

KeyPress NamedKey(KeyCode code);
KeyPress CharacterKey(char32_t character);
KeyPress FunctionKey(int number);

// "Return", "Escape", "Tab", "BackTab", "Up", "Down", "Left", "Right",
// "Home", "End", "PageUp", "PageDown", "Backspace", "Delete", "Space", "F1"
// to "F12", or one character; with "Ctrl+", "Alt+" or "Shift+" before it
// ("Ctrl+L", "Alt+Up", "Shift+Tab"). False for a name that is no key.
bool ParseKeyName(const std::string& name, KeyPress* out);
// The name ParseKeyName reads back.
std::string KeyName(const KeyPress& key);
