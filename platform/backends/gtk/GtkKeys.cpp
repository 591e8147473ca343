// Translating GDK's key values and modifier state into the toolbox's keys.
#include "backends/gtk/GtkKeys.h"

#include <gdk/gdkkeysyms.h>

namespace {

// The toolbox's named keys and the key values that give each, the first the
// one a keyboard's main block sends.
struct NamedKeyValues {
  KeyCode code;
  // A key with fewer than three values leaves the rest zero, which Named() must skip. GdkFromKey
  // sends the first, so the order within a row matters.
  guint values[3];
};

constexpr NamedKeyValues kNamed[] = {
    {KeyCode::kReturn, {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_ISO_Enter}},
    {KeyCode::kEscape, {GDK_KEY_Escape}},
    {KeyCode::kTab, {GDK_KEY_Tab, GDK_KEY_KP_Tab}},
    {KeyCode::kBackTab, {GDK_KEY_ISO_Left_Tab}},
    {KeyCode::kUp, {GDK_KEY_Up, GDK_KEY_KP_Up}},
    {KeyCode::kDown, {GDK_KEY_Down, GDK_KEY_KP_Down}},
    {KeyCode::kLeft, {GDK_KEY_Left, GDK_KEY_KP_Left}},
    {KeyCode::kRight, {GDK_KEY_Right, GDK_KEY_KP_Right}},
    {KeyCode::kHome, {GDK_KEY_Home, GDK_KEY_KP_Home}},
    {KeyCode::kEnd, {GDK_KEY_End, GDK_KEY_KP_End}},
    {KeyCode::kPageUp, {GDK_KEY_Page_Up, GDK_KEY_KP_Page_Up}},
    {KeyCode::kPageDown, {GDK_KEY_Page_Down, GDK_KEY_KP_Page_Down}},
    {KeyCode::kBackspace, {GDK_KEY_BackSpace}},
    {KeyCode::kDelete, {GDK_KEY_Delete, GDK_KEY_KP_Delete}},
};

bool Named(guint keyval, KeyPress* out) {
  for (const NamedKeyValues& named : kNamed) {
    for (guint value : named.values) {
      // Without the test for zero, a key value of 0 would match the unused places and come out as
      // the first row that has one, Escape.
      if (value != 0 && value == keyval) {
        *out = NamedKey(named.code);
        return true;
      }
    }
  }
  // The values of F1 to F12 follow one another, so the distance from F1 gives the number: F5 is 4
  // past F1 and becomes 5.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
    *out = FunctionKey(static_cast<int>(keyval - GDK_KEY_F1 + 1));
    return true;
  }
  return false;
}

}  // namespace

bool KeyFromGdk(const GdkEventKey* event, KeyPress* out) {
  GdkModifierType state =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  bool control = (state & GDK_CONTROL_MASK) != 0;
  bool alt = (state & GDK_MOD1_MASK) != 0;
  KeyPress key;
  if (!Named(event->keyval, &key)) {
    guint32 character = gdk_keyval_to_unicode(event->keyval);
    // A key that gives no character, such as Shift alone, yields 0 and is refused here with the
    // control characters. `out` is then left as it was, and the window's key handler lets GTK have
    // the event.
    if (character < 0x20 || character == 0x7F) return false;
    // A chord's letter in lower case, whichever Shift and Caps Lock say.
    if ((control || alt) && character < 0x80)
      character = gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval));
    // Control+Shift+N arrives as "N" and goes on as "n" with control set; without Control or Alt
    // it stays "N". A chord's character beyond ASCII keeps its case.
    key = CharacterKey(character);
  }
  // Shift is not handed on by itself: it shows in the character typed, or as kBackTab.
  key.control = control;
  key.alt = alt;
  *out = key;
  return true;
}

bool GdkFromKey(const KeyPress& key, guint* keyval, GdkModifierType* modifiers) {
  guint value = 0;
  if (key.code == KeyCode::kCharacter) {
    value = gdk_unicode_to_keyval(key.character);
  } else if (key.code == KeyCode::kFunction && key.function >= 1 && key.function <= 12) {
    value = GDK_KEY_F1 + static_cast<guint>(key.function - 1);
  } else {
    // Several values share one code, so the way back may differ from the way in: the keypad's
    // Enter comes in as kReturn and goes out as the main Return. A function key outside 1 to 12
    // also ends up here, matches no row and leaves 0.
    for (const NamedKeyValues& named : kNamed) {
      if (named.code == key.code) value = named.values[0];
    }
  }
  if (value == 0) return false;
  // Back-tab is what Tab gives with Shift held, so its key value goes out with that modifier.
  int state = key.code == KeyCode::kBackTab ? GDK_SHIFT_MASK : 0;
  if (key.control) state |= GDK_CONTROL_MASK;
  if (key.alt) state |= GDK_MOD1_MASK;
  *keyval = value;
  *modifiers = static_cast<GdkModifierType>(state);
  return true;
}
