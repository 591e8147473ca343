// The keys, buttons and close box of an alert that is up.
#include "toolbox/AlertSession.h"

// Turns keys, clicks and the close box into one answer for an alert. Key, Press and Close each
// check Done first, so the first answer stands and later input is refused. Escape goes through
// Close, which takes its item from EscapeItem. The model is held by reference and must outlive the
// session. Focus stays on the first button when none carries the default item.
AlertSession::AlertSession(const AlertModel& model) : mModel(model) {
  for (size_t i = 0; i < model.buttons.size(); ++i) {
    if (model.buttons[i].item == model.defaultItem) mFocus = i;
  }
}

// The cancel button the alert names; where it names none, the button in the
// cancel button's place, which the user sees as one ("OK" and "Cancel");
// else an only button.
DialogItemIndex AlertSession::EscapeItem() const {
  DialogItemIndex wanted =
      mModel.cancelItem != 0 ? mModel.cancelItem : DialogItemIndex(kAlertStdAlertCancelButton);
  for (const AlertButton& button : mModel.buttons) {
    if (button.item == wanted) return wanted;
  }
  return mModel.buttons.size() == 1 ? mModel.buttons.front().item : DialogItemIndex{0};
}

bool AlertSession::Key(const KeyPress& key) {
  // With no buttons, the remainders below would divide by zero.
  if (Done() || mModel.buttons.empty()) return false;
  size_t count = mModel.buttons.size();
  if (key.Is(KeyCode::kTab) || key.Is(KeyCode::kRight) || key.Is(KeyCode::kDown)) {
    mFocus = (mFocus + 1) % count;
    return true;
  }
  if (key.Is(KeyCode::kBackTab) || key.Is(KeyCode::kLeft) || key.Is(KeyCode::kUp)) {
    // Adding count first keeps the unsigned index from wrapping below zero: with 3 buttons, focus
    // 0 moves to (0 + 3 - 1) % 3 = 2.
    mFocus = (mFocus + count - 1) % count;
    return true;
  }
  if (key.Is(KeyCode::kReturn) || key.IsCharacter(U' ')) {
    mAnswer = mModel.buttons[mFocus].item;
    return true;
  }
  if (key.Is(KeyCode::kEscape)) return Close();
  return false;
}

bool AlertSession::Press(DialogItemIndex item) {
  if (Done()) return false;
  for (const AlertButton& button : mModel.buttons) {
    if (button.item != item) continue;
    mAnswer = item;
    return true;
  }
  return false;
}

bool AlertSession::Close() {
  DialogItemIndex item = EscapeItem();
  if (Done() || item == 0) return false;
  mAnswer = item;
  return true;
}
