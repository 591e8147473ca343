// What lies behind a choose dialog reference.
#pragma once

#include "nav/NavBrowser.h"

struct __NavDialog {
  NavDialogCreationOptions options;
  NavBrowser browser;
  bool locationSet = false;
};
