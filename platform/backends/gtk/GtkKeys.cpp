// Translating GDK's key values and modifier state into the toolbox's keys.
#include "backends/gtk/GtkKeys.h"

#include <gdk/gdkkeysyms.h>

namespace {

// Turns a GDK key press into one toolbox key. KeyFromGdk asks Named first, which maps the main
// block's and the keypad's variants of a key to the same name; what Named does not know must type
// a printable character. Control and Alt are put on last, so named keys and characters both carry
// them. When either function answers false, its output is left as it was.
bool Named(guint keyval, KeyPress* out) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      *out = NamedKey(KeyCode::kReturn);
      return true;
    case GDK_KEY_Escape:
      *out = NamedKey(KeyCode::kEscape);
      return true;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
      *out = NamedKey(KeyCode::kTab);
      return true;
    case GDK_KEY_ISO_Left_Tab:
      *out = NamedKey(KeyCode::kBackTab);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      *out = NamedKey(KeyCode::kUp);
      return true;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      *out = NamedKey(KeyCode::kDown);
      return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      *out = NamedKey(KeyCode::kLeft);
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      *out = NamedKey(KeyCode::kRight);
      return true;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      *out = NamedKey(KeyCode::kHome);
      return true;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      *out = NamedKey(KeyCode::kEnd);
      return true;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      *out = NamedKey(KeyCode::kPageUp);
      return true;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      *out = NamedKey(KeyCode::kPageDown);
      return true;
    case GDK_KEY_BackSpace:
      *out = NamedKey(KeyCode::kBackspace);
      return true;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      *out = NamedKey(KeyCode::kDelete);
      return true;
    default:
      break;
  }
  // GDK numbers F1 to F12 in a row, so F5 gives 4 + 1 = 5. F13 and above count as unnamed.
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
    // A key that types nothing, such as Shift alone, converts to 0, so one range test turns it
    // away along with the control characters and DEL.
    if (character < 0x20 || character == 0x7F) return false;
    // A chord's letter in lower case, whichever Shift and Caps Lock say.
    if ((control || alt) && character < 0x80)
      character = gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval));
    // Ctrl+Shift+S arrives as 'S' and leaves as 's'; without Control or Alt the 'S' stays.
    key = CharacterKey(character);
  }
  key.control = control;
  key.alt = alt;
  *out = key;
  return true;
}
