// Choosing and starting the backend of this process from TOOLBOX_BACKEND:
// "gtk", "terminal", "headless", or a list tried in order ("gtk;terminal").
// Unset: the desktop one when a display can be opened, the terminal one when
// standard input and output are terminals.
#pragma once

#include <string>

// False, with one line saying why, when no backend could start.
bool StartBackendFromSettings(std::string* why);
// Starts the headless backend from TOOLBOX_SCRIPT and TOOLBOX_TRANSCRIPT.
bool StartHeadlessBackend(std::string* why);
