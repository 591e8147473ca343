// What lies behind an alert reference: what the backend shows.
#pragma once

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

struct AlertButton {
  std::string title;
  DialogItemIndex item;  // 1 default, 2 cancel, 3 other
};

struct AlertModel {
  AlertType type = kAlertNoteAlert;
  std::string message;
  std::string explanation;
  bool hasExplanation = false;
  std::vector<AlertButton> buttons;  // in item order
  DialogItemIndex defaultItem = 1;
  DialogItemIndex cancelItem = 0;  // 0: none
  // The About box: its message is the application's name, which heads it.
  bool about = false;
};

// The indexes in `model.buttons` left to right, as the desktop lays them
// out: the other button at the far left, then the cancel button, the
// default one at the right.
std::vector<size_t> ButtonsLeftToRight(const AlertModel& model);

const char* AlertTypeName(AlertType type);

struct OpaqueDialogPtr {
  AlertModel model;
};
