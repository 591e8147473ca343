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
};

const char* AlertTypeName(AlertType type);

struct OpaqueDialogPtr {
  AlertModel model;
};
