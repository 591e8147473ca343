// A standard alert while it is up: which button has the focus and which one
// dismissed it. The rules of the keys, the buttons and the close box live
// here, so every front end answers an alert the same way.
#pragma once

#include "toolbox/AlertModel.h"
#include "toolbox/KeyPress.h"

class AlertSession {
 public:
  explicit AlertSession(const AlertModel& model);

  const AlertModel& Model() const { return mModel; }
  // The index in Model().buttons of the button with the focus: at first the
  // default one.
  size_t Focus() const { return mFocus; }
  // The item that dismissed the alert, or 0 while it is up.
  DialogItemIndex Answer() const { return mAnswer; }
  bool Done() const { return mAnswer != 0; }

  // Tab and the arrows move the focus; Return and Space press the focused
  // button; Escape presses the cancel button (the one the alert names, else
  // the one in the cancel button's place), or the only button there is.
  // False when the key does nothing here.
  bool Key(const KeyPress& key);
  // A click on the button of that item. False when there is none.
  bool Press(DialogItemIndex item);
  // The close box answers as Escape does; an alert whose close box would do
  // nothing shows none.
  bool CanClose() const { return EscapeItem() != 0; }
  bool Close();

 private:
  DialogItemIndex EscapeItem() const;

  const AlertModel& mModel;
  size_t mFocus = 0;
  DialogItemIndex mAnswer = 0;
};
